/*
 * Keeps the main form in a QPointer, so mainForm answers null once that widget is destroyed.
 */
#include "app/mainform.h"

#include <QPointer>
#include <QWidget>

namespace app {

static QPointer<QWidget> g_mainForm;

QWidget* mainForm() { return g_mainForm; }
void setMainForm(QWidget* form) { g_mainForm = form; }

}  // namespace app
