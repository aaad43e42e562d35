#pragma once
// A window that edits the current row of a shared query through its boxes:
// the receipt editor and the client and issuer registers. It carries the
// six-button toolbar in its bottom bar and the two modes. Browse and edit
// mode are kept in no variable: they are what the buttons and boxes show,
// and `restaura` inverts them.
#include "widgets/form.h"
#include "widgets/toolbar.h"

#include <QList>

namespace db {
class Query;
}

namespace widgets {

class HeaderBar;
class PictureButton;

class EditForm : public Form {
    Q_OBJECT
public:
    // The hints of the six buttons, in their resting order.
    struct Hints {
        QString novo, alterar, excluir, consultar, salvar, cancelar;
    };
    struct Bar {
        int height;
        QSize buttonSize;
    };
    EditForm(const QString& name, const QRect& clientArea, const Bar& bar, const Hints& hints);

    PictureButton* BTnovo;
    PictureButton* BTalterar;
    PictureButton* BTexcluir;
    PictureButton* BTconsultar;
    PictureButton* BTsalvar;
    PictureButton* BTcancelar;

    virtual void BTnovoClick() {}
    virtual void BTalterarClick() {}
    virtual void BTexcluirClick() {}
    virtual void BTconsultarClick() {}
    virtual void BTsalvarClick() {}
    virtual void BTcancelarClick() {}
    virtual void BTfecharClick() { close(); }

    // Inverts the visibility of each toolbar button and of the widgets shown
    // only while browsing, and the enabled state of each box.
    void restaura();

protected:
    // The header bar, whose "Fechar" runs BTfecharClick.
    HeaderBar* addEditHeader(const QString& caption);
    // The boxes restaura enables and disables.
    void setBoxes(const QList<QWidget*>& boxes) { caixas_ = boxes; }
    // Widgets shown only in browse mode (the receipt editor's print area).
    void setBrowseOnly(const QList<QWidget*>& widgets) { soConsulta_ = widgets; }
    // Browse mode, whatever the window showed: the four browse buttons, the
    // browse-only widgets, every box disabled.
    void modoConsulta();
    // The query whose row the boxes edit: when another user changed or
    // deleted the row and a save or delete is refused, the query shows the
    // stored row again and the window goes back to browse mode (the refusal's
    // message then reaches the default error box).
    void followQuery(db::Query* query);

    QList<QWidget*> caixas_;
    // The toolbar, for a window whose button does on a key what it does on
    // another gesture than the click.
    Toolbar& toolbar() { return barra_; }

private:
    Toolbar barra_;
    QList<QWidget*> soConsulta_;
};

}  // namespace widgets
