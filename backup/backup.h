#pragma once
// The backup and restore window: "Fazer Backup Geral Dados" backs the
// database up, waits for the server and confers the file before saying so;
// "Restaurar Dados" and "Escolher arquivo…" restore it without ever
// replacing the only copy. Both end the program once done. The main
// window's "BACKUP" opens it.
#include "widgets/form.h"

class QCheckBox;
class QDate;
class QLabel;
class QSpinBox;
class QTabWidget;
class QTableWidget;
namespace backup {
struct Banco;
}
namespace widgets {
class PanelButton;
class TextBox;
}  // namespace widgets

class TfrmBackup : public widgets::Form {
    Q_OBJECT
public:
    TfrmBackup();

    QTabWidget* PageControl1;
    QWidget* TabSheet1;  // "Backup"
    QWidget* TabSheet2;  // "Restauração"
    widgets::PanelButton* BTfazerbackup;
    widgets::PanelButton* BTabrirpasta;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    // The window's two settings, out of sight: the database D and the prefix
    // of the copy's name.
    widgets::TextBox* edtBanco;
    widgets::TextBox* edtArquivo;
    QLabel* Label4;  // "Data do Backup"
    widgets::TextBox* edtData;
    widgets::PanelButton* BTrestaurarbackup;
    widgets::PanelButton* BTescolherarquivo;

    // "Automático": the settings of section [Backup] of Arquivo.ini, written
    // as they change, and the automatic backups kept.
    QWidget* TabSheet3;
    QCheckBox* CBautomatico;
    QSpinBox* SEintervalo;
    widgets::TextBox* edtSegundaPasta;
    widgets::PanelButton* BTescolherpasta;
    widgets::PanelButton* BTnenhuma;
    QSpinBox* SElembrete;
    QTableWidget* GRautomaticos;
    widgets::PanelButton* BTrestaurareste;

    void BTfazerbackupClick();
    void BTabrirpastaClick();
    void BTrestaurarbackupClick();
    void BTescolherarquivoClick();
    void TabSheet2Show();
    void TabSheet3Show();
    void BTescolherpastaClick();
    void BTnenhumaClick();
    void BTrestauraresteClick();
    void Image6Click() { close(); }

protected:
    void FormShow() override;
    void FormClose() override;

private:
    // The three warnings, the second about the backup chosen, and the
    // question naming its file; true when the user says "Sim".
    bool confirmarRestauracao(const QString& avisoDoBackup, const QString& arquivo);
    // What a backup does before it starts: where the file goes, and that the
    // program ends afterwards.
    static QString avisoAntesDoBackup(const backup::Banco& banco, const QDate& dia, const QString& copia);
    // The error, and the end of the program.
    void backupQueFalhou(const QString& motivo);
    void restaurarDe(const QString& arquivo);
    // Writes the tab's settings into Arquivo.ini; an error box when it cannot.
    void salvarAjustes();
    void mostrarGuardados();
    bool lendoAjustes_ = false;
};

extern TfrmBackup* frmBackup;
