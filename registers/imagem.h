#pragma once
// ESCOLHER IMAGEM DA LOGOMARCA: loads a picture file into the current
// issuer's logo, or removes it. Opened from the issuer register in either
// mode; a logo is stored and committed the moment it is chosen.
#include "widgets/form.h"

#include <QString>

class QFileDialog;
namespace widgets {
class DBImage;
class PanelButton;
}  // namespace widgets

class TFRimagem : public widgets::Form {
    Q_OBJECT
public:
    TFRimagem();

    widgets::DBImage* DBImage1;
    widgets::PanelButton* Panel1;  // "Clique aqui e localize a LOGOMARCA"
    widgets::PanelButton* Panel2;  // "Excluir Logomarca"

    void Panel1Click() { CarregarImagem(); }
    void Panel2Click();
    void BTfecharClick() { close(); }
    void CarregarImagem();
    // Stores the picture file's bytes, as they are on disk, in the current
    // issuer's FOTO_MARC; a file that is no picture, or too large, is
    // refused with the error dialog and nothing is stored.
    void carregarArquivo(const QString& path);

    // The open-picture dialog, with a preview of the selected picture.
    QFileDialog* opdImagem;

    // The largest logo file accepted.
    static constexpr qint64 kMaiorLogo = 2 * 1024 * 1024;
};

extern TFRimagem* FRimagem;
