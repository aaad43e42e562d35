/*
 * Gives Qt's accessibility layer its own interfaces for the program's clickable areas, its Form
 * windows and Qt's message boxes, and labels the fields of file dialogs. installAccessibility
 * registers the factory and an application-wide event filter. After that, Qt calls the factory
 * whenever a screen reader asks about one of those widgets, and the filter labels each file dialog
 * as it shows. Windows share one piece of state with the rest of the program: a dynamic property
 * that announceAsAlert sets, which the window interface reads for its role, name and description,
 * and which announceIfAlert reads before sending the alert event.
 */
#include "widgets/accessible.h"

#include "widgets/buttons.h"
#include "widgets/form.h"
#include "widgets/headerbar.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>

namespace widgets {
namespace {

// Name of the dynamic property that marks a window as an alert; its value is the alert's message.
const char* const kAlertText = "pravolinAlerta";

class ClickableAccessible : public QAccessibleWidget {
public:
    explicit ClickableAccessible(ClickableArea* area) : QAccessibleWidget(area, QAccessible::Button) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) {
            // An explicit accessible name wins; otherwise the caption, or the hint when the area
            // has no caption, as a picture has none.
            if (!area()->accessibleName().isEmpty()) return area()->accessibleName();
            return area()->caption().isEmpty() ? area()->hint() : area()->caption();
        }
        // The hint with its key, unless it only repeats the name.
        if (t == QAccessible::Description)
            return area()->toolTip() == text(QAccessible::Name) ? area()->accessibleDescription() : area()->toolTip();
        // The key spelled the way the platform shows it, empty when the area has none.
        if (t == QAccessible::Accelerator) return area()->key().toString(QKeySequence::NativeText);
        return QAccessibleWidget::text(t);
    }

    QStringList actionNames() const override {
        QStringList names = QAccessibleWidget::actionNames();
        names.prepend(pressAction());
        return names;
    }

    QStringList keyBindingsForAction(const QString& name) const override {
        // Only the press action has a key binding, and only when setHint gave the area a key.
        if (name == pressAction() && !area()->key().isEmpty()) return {area()->key().toString(QKeySequence::NativeText)};
        return QAccessibleWidget::keyBindingsForAction(name);
    }

    // The click comes from the event loop, as a mouse's does: a step that
    // opens a modal window must not keep the screen reader's call waiting
    // for that window to close.
    void doAction(const QString& name) override {
        if (name == pressAction()) QMetaObject::invokeMethod(area(), &ClickableArea::click, Qt::QueuedConnection);
        else QAccessibleWidget::doAction(name);
    }

private:
    // The cast holds because the factory builds this interface only for objects whose class is
    // widgets::ClickableArea.
    ClickableArea* area() const { return static_cast<ClickableArea*>(widget()); }
};

// A window: named by its header's caption, read as the caption changes; a
// notice is an alert, its message the description.
class WindowAccessible : public QAccessibleWidget {
public:
    WindowAccessible(QWidget* window, QAccessible::Role role) : QAccessibleWidget(window, role) {}

    QAccessible::Role role() const override {
        // Only the property's presence is tested, so a window marked with an empty message is
        // still an alert, while its name falls back as usual.
        return widget()->property(kAlertText).isValid() ? QAccessible::AlertMessage : QAccessibleWidget::role();
    }

    QString text(QAccessible::Text t) const override {
        const QString alerta = widget()->property(kAlertText).toString();
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty()) {
            if (!alerta.isEmpty()) return alerta;
            // Only a header that is a direct child names the window; a blank caption leaves the
            // default name.
            if (auto* header = widget()->findChild<HeaderBar*>(QString(), Qt::FindDirectChildrenOnly))
                if (!header->caption()->text().trimmed().isEmpty()) return header->caption()->text().trimmed();
        }
        if (t == QAccessible::Description && !alerta.isEmpty()) return alerta;
        return QAccessibleWidget::text(t);
    }
};

// Qt's own message box: an alert named by its title, its message read as
// the description.
class MessageBoxAccessible : public QAccessibleWidget {
public:
    explicit MessageBoxAccessible(QMessageBox* box) : QAccessibleWidget(box, QAccessible::AlertMessage) {}
    QString text(QAccessible::Text t) const override {
        auto* box = static_cast<QMessageBox*>(widget());
        // Value as well as description returns the message, so a reader asking for either hears
        // it.
        if (t == QAccessible::Description || t == QAccessible::Value) return box->text();
        return QAccessibleWidget::text(t);
    }
};

// Every file dialog, as it shows (those the program makes and keeps are
// labelled when made).
class FileDialogLabels : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Installed on the application, the filter sees the Show of every file dialog; returning
        // false lets the event go on as normal.
        if (event->type() == QEvent::Show)
            if (auto* dialogo = qobject_cast<QFileDialog*>(watched)) labelFileDialog(dialogo);
        return false;
    }
};

QAccessibleInterface* factory(const QString& className, QObject* object) {
    // Qt asks the factory with each class name up the meta-object chain, so PanelButton,
    // FlatButton and PictureButton get this interface through their base; the name carries the
    // namespace as moc writes it.
    if (className == QLatin1String("widgets::ClickableArea"))
        return new ClickableAccessible(static_cast<ClickableArea*>(object));
    if (className == QLatin1String("widgets::Form")) return new WindowAccessible(static_cast<QWidget*>(object), QAccessible::Dialog);
    if (className == QLatin1String("QMessageBox")) return new MessageBoxAccessible(static_cast<QMessageBox*>(object));
    // Null lets Qt build its default interface.
    return nullptr;
}

}  // namespace

void installAccessibility() {
    // The function-local static runs the lambda only on the first call, so the factory and filter
    // are installed once however many areas and windows are made; qApp must exist by then.
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        auto* rotulos = new FileDialogLabels;
        // Parented to the application, the filter is deleted with it.
        rotulos->setParent(qApp);
        qApp->installEventFilter(rotulos);
        return true;
    }();
    (void)installed;
}

void announceAsAlert(QWidget* window, const QString& message) {
    // Installing first makes sure the window's interface comes from this factory, which reads the
    // property.
    installAccessibility();
    window->setProperty(kAlertText, message);
}

void labelFileDialog(QFileDialog* dialogo) {
    for (QLabel* rotulo : dialogo->findChildren<QLabel*>()) {
        const QString nome = rotulo->objectName();
        // Labels that already have a buddy are skipped, so a second pass over the same dialog
        // changes nothing.
        if (rotulo->buddy() || !nome.endsWith(QLatin1String("Label"))) continue;
        // Drops the five letters of "Label": "fileTypeLabel" gives "fileType", and the loop then
        // tries "fileTypeCombo" and "fileTypeEdit"; when both exist, the Edit, set last, stays the
        // buddy.
        const QString parte = nome.chopped(5);
        for (const char* tipo : {"Combo", "Edit"})
            if (auto* caixa = dialogo->findChild<QWidget*>(parte + QLatin1String(tipo))) rotulo->setBuddy(caixa);
    }
}

void announceIfAlert(QWidget* window) {
    // A window never marked by announceAsAlert sends nothing.
    if (!window->property(kAlertText).isValid()) return;
    QAccessibleEvent alerta(window, QAccessible::Alert);
    QAccessible::updateAccessibility(&alerta);
}

}  // namespace widgets
