#pragma once
// What a screen reader learns of the program's own drawing: each clickable
// area is a push button named by its caption (or by its hint when it has
// none), described by its hint, that a press action clicks; each window is
// named by its header's caption; a notice is an alert. Installed once, by
// the first area or window made.
class QFileDialog;
class QString;
class QWidget;

namespace widgets {

void installAccessibility();
// Makes a window an alert whose text is `message`: announced as such when
// it shows, and read whole.
void announceAsAlert(QWidget* window, const QString& message);
// Qt's own file dialog leaves its lists unlabelled ("Examinar", "Arquivos do
// tipo"): each of its labels becomes the buddy of the box it names,
// <part>Label of <part>Combo or <part>Edit. Done for every file dialog as it
// shows; a dialog made and kept hidden is labelled when made.
void labelFileDialog(QFileDialog* dialog);
// Tells the screen reader that an alert window has just shown.
void announceIfAlert(QWidget* window);

}  // namespace widgets
