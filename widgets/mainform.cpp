/*
 * Keeps the main form in a QPointer, which reads null once that form is destroyed.
 */
#include "widgets/mainform.h"

#include <QPointer>
#include <QWidget>

namespace widgets {

static QPointer<QWidget> g_mainForm;

QWidget* mainForm() { return g_mainForm; }
void setMainForm(QWidget* form) { g_mainForm = form; }

}  // namespace widgets
