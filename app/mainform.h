#pragma once
class QWidget;

namespace app {

// The application's main form: the first window created, the login window.
QWidget* mainForm();
void setMainForm(QWidget* form);

}  // namespace app
