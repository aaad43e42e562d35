#pragma once
#include <exception>
#include <functional>

namespace widgets {

// Runs one step of a window (an event handler). An error that the step does
// not catch ends it and is shown in the application's default error box with
// its own text; whatever the step changed before stays as it is. Every
// handler the windows have is reached through here.
void runStep(const std::function<void()>& step);
// The default error box for an error: a database failure explained in
// Portuguese (db::userMessage), any other error with its own text.
void showError(const std::exception& error);

}  // namespace widgets
