#pragma once
#include "widgets/form.h"

#include <QList>

class QLabel;
namespace widgets {
class FlatButton;
class PictureButton;
}  // namespace widgets

// The main window: a title bar, the menu strip on the left and one of four
// panels of picture buttons that open the working windows.
class TFRprincipal : public widgets::Form {
    Q_OBJECT
public:
    TFRprincipal();

    QWidget* FlatPanel1;
    widgets::PictureButton* BTminimizar;
    widgets::PictureButton* BTfechar;
    QWidget* FlatGroupBox1;
    widgets::FlatButton* MenuLivrocaixa;
    widgets::FlatButton* MenuCadastro;
    widgets::FlatButton* MenuConfiguracoes;
    widgets::FlatButton* MenuRelatorios;
    QWidget* PainelLivrocaixa;
    QWidget* PainelCadastro;
    QWidget* PaInelConfiguracoes;
    QWidget* PainelRelatorios;
    widgets::FlatButton* FlatButton1;
    widgets::FlatButton* FlatButton20;  // "RECIBOS MENSAIS"
    widgets::FlatButton* FlatButton4;
    widgets::FlatButton* FlatButton6;
    widgets::FlatButton* FlatButton21;  // "IMPORTAR CLIENTES"
    widgets::FlatButton* FlatButton18;
    widgets::FlatButton* FlatButton2;
    widgets::FlatButton* FlatButton3;  // "BACKUP"
    widgets::FlatButton* FlatButton19;
    widgets::FlatButton* FlatButton8;
    widgets::FlatButton* FlatButton11;
    widgets::FlatButton* FlatButton22;  // "RESUMO DO ANO"

    void MenuLivrocaixaClick() { mostrarPainel(MenuLivrocaixa, PainelLivrocaixa); }
    void MenuCadastroClick() { mostrarPainel(MenuCadastro, PainelCadastro); }
    void MenuConfiguracoesClick() { mostrarPainel(MenuConfiguracoes, PaInelConfiguracoes); }
    void MenuRelatoriosClick() { mostrarPainel(MenuRelatorios, PainelRelatorios); }
    void FlatButton1Click();
    void FlatButton20Click();
    void FlatButton4Click();
    void FlatButton6Click();
    void FlatButton21Click();
    void FlatButton18Click();
    void FlatButton2Click();
    void FlatButton3Click();
    void FlatButton19Click();
    void FlatButton8Click();
    void FlatButton11Click();
    void FlatButton22Click();
    void BTminimizarClick();
    void BTfecharClick() { close(); }

    // Where "MANUAL DO SISTEMA" looks for the installed manual first
    // (app::manualInstalado()).
    QString pastaDoManual;

    // The light 3-D colour of the captions of the menu buttons not chosen.
    static QColor light3D();

protected:
    void FormShow() override;
    void FormClose() override;

private:
    void mostrarPainel(widgets::FlatButton* menu, QWidget* panel);
    QWidget* makePanel(const char* name, const QString& title);
    widgets::FlatButton* makePictureButton(QWidget* panel, const char* name, const QString& caption,
                                           const QString& picture, int left, int width);
    widgets::FlatButton* makeMenuButton(const char* name, const QString& caption, int top);

    QList<widgets::FlatButton*> menus_;
    QList<QWidget*> panels_;
};

extern TFRprincipal* FRprincipal;
