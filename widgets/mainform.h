#pragma once
class QWidget;

namespace widgets {

// The application's main form: the first window created, the login window.
QWidget* mainForm();
void setMainForm(QWidget* form);

}  // namespace widgets
