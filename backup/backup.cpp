/*
 * The backup and restore window, in three tabs. A manual backup ends the program whether it
 * succeeds or fails, and a successful restore ends it too; a declined question, a refused date or
 * a failed restore leaves it running. Every action builds a backup::Banco from the database name
 * that FormShow puts into the hidden edtBanco. The Automático tab writes each change of its boxes
 * straight to the backup settings, with lendoAjustes_ keeping the filling of those boxes from
 * writing them back. The same tab lists the automatic backups from backup::automatico::guardados
 * and restores the chosen one through restaurarDe, the restore path shared by all three ways of
 * picking a file.
 */
#include "backup/backup.h"

#include "backup/automatico.h"
#include "backup/operacoes.h"
#include "backup/progresso.h"
#include "data/datamodule.h"
#include "data/settings.h"
#include "platform/encerrar.h"
#include "platform/messages.h"
#include "platform/paths.h"
#include "platform/shell.h"
#include "platform/userlocale.h"
#include "widgets/buttons.h"
#include "widgets/colors.h"
#include "widgets/editmask.h"
#include "widgets/entermovesfocus.h"
#include "widgets/fonts.h"
#include "widgets/headerbar.h"
#include "widgets/pictures.h"
#include "widgets/placing.h"
#include "widgets/step.h"
#include "widgets/textbox.h"
#include "widgets/toolbar.h"

#include <QCheckBox>
#include <QDateTime>
#include <QHeaderView>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QShortcut>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>

#include <optional>

// Starts null; the window is created and assigned to it elsewhere.
TfrmBackup* frmBackup = nullptr;

using widgets::uiFont;

namespace {

// The answer captions of the question asked before a manual backup.
const QString kFazerBackup = QStringLiteral("Fazer o backup e fechar");
const QString kNaoFazerBackup = QStringLiteral("Não fazer agora");

// The caller connects the click; this only builds and places the button, with white text over the
// given color.
widgets::PanelButton* panelButton(QWidget* parent, const char* name, const QString& caption, const QColor& color, const QRect& r) {
    auto* b = new widgets::PanelButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(r);
    b->setFont(uiFont(QStringLiteral("Segoe UI"), 16));
    b->setColors(color, Qt::white);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

// Sized to its text before it is moved, so the dias helper below can place the spin box right
// after the label's width.
QLabel* label(QWidget* parent, const char* name, const QString& text, const QPoint& at, const QFont& font) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setFont(font);
    l->adjustSize();
    l->move(at);
    return l;
}

const QColor kButtonGrey(128, 128, 128);

}  // namespace

TfrmBackup::TfrmBackup() : Form(QStringLiteral("frmBackup"), QRect(277, 220, 594, 351)) {
    setBackground(QColor(240, 240, 240));
    widgets::HeaderBar* header = addHeaderBar(QStringLiteral(" Backup / Restauração"), 34, 24, QStringLiteral("Segoe UI Semibold"));
    header->closeButton()->setObjectName(QStringLiteral("Image6"));

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setGeometry(0, 34, 594, 317);
    PageControl1->setFocusPolicy(Qt::NoFocus);
    PageControl1->setIconSize(QSize(20, 20));
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    TabSheet2 = new QWidget;
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    // The tab order matters: the currentChanged handler below relies on index 1 being Restauração
    // and 2 being Automático.
    PageControl1->addTab(TabSheet1, QIcon(widgets::picture(QStringLiteral("backup"), 40)), QStringLiteral("Backup"));
    PageControl1->addTab(TabSheet2, QIcon(widgets::picture(QStringLiteral("restaurar"), 40)), QStringLiteral("Restauração"));
    TabSheet3 = new QWidget;
    TabSheet3->setObjectName(QStringLiteral("TabSheet3"));
    PageControl1->addTab(TabSheet3, QIcon(widgets::picture(QStringLiteral("backup"), 40)), QStringLiteral("Automático"));

    // "Backup": the settings lie underneath the orange button, out of sight.
    edtBanco = new widgets::TextBox(TabSheet1);
    edtBanco->setObjectName(QStringLiteral("edtBanco"));
    edtArquivo = new widgets::TextBox(TabSheet1);
    edtArquivo->setObjectName(QStringLiteral("edtArquivo"));
    // "BKP" is the base name BTfazerbackupClick gives nomeDaCopia for the copy.
    edtArquivo->setText(QStringLiteral("BKP"));
    // Both hold values, not input: hidden, read-only and out of the focus chain.
    for (widgets::TextBox* e : {edtBanco, edtArquivo}) {
        e->setGeometry(40, 36, 225, 24);
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
        e->hide();
    }
    edtBanco->setAccessibleName(QStringLiteral("Banco de dados"));
    edtArquivo->setAccessibleName(QStringLiteral("Arquivo de backup"));
    BTfazerbackup = panelButton(TabSheet1, "BTfazerbackup", QStringLiteral("Fazer Backup Geral Dados"), widgets::windowsColor(33023),
                                QRect(40, 30, 225, 50));
    BTabrirpasta = panelButton(TabSheet1, "BTabrirpasta", QStringLiteral("Abrir Pasta de Backup"), kButtonGrey, QRect(320, 30, 225, 50));
    const QFont advice = uiFont(QStringLiteral("Segoe UI"), 12);
    Label1 = label(TabSheet1, "Label1",
                   QStringLiteral("Depois de efetuar o BACKUP é altamente recomendável clicar em ABRIR PASTA DE BACKUP para "),
                   QPoint(12, 118), advice);
    Label2 = label(TabSheet1, "Label2",
                   QStringLiteral("verificar o arquivo gerado e, se possível, gravar em PENDRIVE ou outra mídia externa. "),
                   QPoint(12, 141), advice);
    Label3 = label(TabSheet1, "Label3", QStringLiteral("O importante é ter o arquivo para recuperar os dados, caso necessário."),
                   QPoint(12, 164), advice);

    // "Restauração".
    Label4 = label(TabSheet2, "Label4", QStringLiteral("Data do Backup"), QPoint(40, 26), uiFont(QStringLiteral("Segoe UI"), 16));
    edtData = new widgets::TextBox(TabSheet2);
    edtData->setObjectName(QStringLiteral("edtData"));
    edtData->setGeometry(40, 52, 120, 34);
    edtData->setFont(uiFont(QStringLiteral("Segoe UI Semibold"), 16, true));
    // The mask "00/00/00" with a blank as placeholder; BTrestaurarbackupClick reads displayText,
    // which keeps the slashes.
    edtData->setInputMask(widgets::EditMask::parse(QStringLiteral("00/00/00;1; ")).qtMask);
    edtData->setMaxLength(8);
    widgets::nameByLabel(edtData, Label4);
    BTrestaurarbackup = panelButton(TabSheet2, "BTrestaurarbackup", QStringLiteral("Restaurar Dados"), widgets::windowsColor(33023),
                                    QRect(40, 110, 225, 50));
    BTescolherarquivo = panelButton(TabSheet2, "BTescolherarquivo", QStringLiteral("Escolher arquivo…"), kButtonGrey,
                                    QRect(320, 110, 225, 50));

    // "Automático".
    const QFont texto = uiFont(QStringLiteral("Segoe UI"), 11);
    CBautomatico = new QCheckBox(QStringLiteral("Fazer o backup automático ao fechar o sistema, quando houver alterações"), TabSheet3);
    CBautomatico->setObjectName(QStringLiteral("CBautomatico"));
    CBautomatico->setFont(texto);
    CBautomatico->setGeometry(16, 8, 560, 24);
    // Builds label, spin box and trailing label on one row, the box placed after the first label's
    // width and tied to it as its buddy; the range is minimo to kMaxDias.
    const auto dias = [&](const char* nome, int minimo, const QString& antes, const QString& depois, int y) {
        QLabel* a = label(TabSheet3, "", antes, QPoint(16, y + 3), texto);
        auto* caixa = new QSpinBox(TabSheet3);
        caixa->setObjectName(QLatin1String(nome));
        caixa->setFont(texto);
        caixa->setRange(minimo, data::BackupSettings::kMaxDias);
        caixa->setGeometry(a->x() + a->width() + 6, y, 64, 26);
        a->setBuddy(caixa);
        label(TabSheet3, "", depois, QPoint(caixa->x() + caixa->width() + 6, y + 3), texto);
        return caixa;
    };
    // 0 is allowed: no calendar-day difference is below 0, so every close that finds a change
    // makes a backup.
    SEintervalo = dias("SEintervalo", 0, QStringLiteral("No máximo um a cada"), QStringLiteral("dia(s)   (0: a cada fechamento)"), 36);
    QLabel* segunda = label(TabSheet3, "", QStringLiteral("Segunda cópia em:"), QPoint(16, 73), texto);
    edtSegundaPasta = new widgets::TextBox(TabSheet3);
    edtSegundaPasta->setObjectName(QStringLiteral("edtSegundaPasta"));
    edtSegundaPasta->setFont(texto);
    edtSegundaPasta->setReadOnly(true);
    edtSegundaPasta->setGeometry(segunda->x() + segunda->width() + 6, 70, 236, 26);
    segunda->setBuddy(edtSegundaPasta);
    const QFont botao = uiFont(QStringLiteral("Segoe UI"), 11);
    BTescolherpasta = panelButton(TabSheet3, "BTescolherpasta", QStringLiteral("Escolher pasta…"), kButtonGrey, QRect(392, 70, 110, 26));
    BTnenhuma = panelButton(TabSheet3, "BTnenhuma", QStringLiteral("Nenhuma"), kButtonGrey, QRect(506, 70, 72, 26));
    // 0 is the "never remind" value, as the trailing label says.
    SElembrete = dias("SElembrete", 0, QStringLiteral("Avisar ao entrar quando o último backup tiver mais de"),
                      QStringLiteral("dia(s)   (0: nunca)"), 104);
    // The file's path lives in the first cell's UserRole data, not in any shown text.
    GRautomaticos = new QTableWidget(0, 3, TabSheet3);
    GRautomaticos->setObjectName(QStringLiteral("GRautomaticos"));
    GRautomaticos->setHorizontalHeaderLabels({QStringLiteral("Data"), QStringLiteral("Tamanho"), QStringLiteral("Onde")});
    GRautomaticos->setGeometry(16, 138, 562, 100);
    GRautomaticos->setAccessibleName(QStringLiteral("Backups automáticos"));
    GRautomaticos->setFont(uiFont(QStringLiteral("Segoe UI"), 10));
    GRautomaticos->setSelectionBehavior(QAbstractItemView::SelectRows);
    GRautomaticos->setSelectionMode(QAbstractItemView::SingleSelection);
    GRautomaticos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GRautomaticos->verticalHeader()->hide();
    GRautomaticos->verticalHeader()->setDefaultSectionSize(20);
    GRautomaticos->setColumnWidth(0, 120);
    GRautomaticos->setColumnWidth(1, 80);
    GRautomaticos->horizontalHeader()->setStretchLastSection(true);
    BTrestaurareste = panelButton(TabSheet3, "BTrestaurareste", QStringLiteral("Restaurar este"), widgets::windowsColor(33023),
                                  QRect(16, 244, 160, 30));
    for (widgets::PanelButton* b : {BTescolherpasta, BTnenhuma, BTrestaurareste}) b->setFont(botao);
    // Every change is saved at once; salvarAjustes returns early while TabSheet3Show is filling
    // the boxes, so loading does not write them back.
    connect(CBautomatico, &QCheckBox::toggled, this, [this] { salvarAjustes(); });
    for (QSpinBox* caixa : {SEintervalo, SElembrete}) connect(caixa, &QSpinBox::valueChanged, this, [this] { salvarAjustes(); });
    widgets::onClick(BTescolherpasta, this, [this] { BTescolherpastaClick(); });
    widgets::onClick(BTnenhuma, this, [this] { BTnenhumaClick(); });
    widgets::onClick(BTrestaurareste, this, [this] { BTrestauraresteClick(); });
    // A double-click does the same as the button, through runStep like the tab handlers.
    connect(GRautomaticos, &QTableWidget::cellDoubleClicked, this, [this] { widgets::runStep([this] { BTrestauraresteClick(); }); });

    widgets::enableEnterMovesFocus(this);

    connect(header, &widgets::HeaderBar::closeClicked, this, [this] { Image6Click(); });
    // Index 0 has no show step; the backup tab needs nothing on entry.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == 1) widgets::runStep([this] { TabSheet2Show(); });
        if (index == 2) widgets::runStep([this] { TabSheet3Show(); });
    });
    widgets::onClick(BTfazerbackup, this, [this] { BTfazerbackupClick(); });
    widgets::onClick(BTabrirpasta, this, [this] { BTabrirpastaClick(); });
    widgets::onClick(BTrestaurarbackup, this, [this] { BTrestaurarbackupClick(); });
    widgets::onClick(BTescolherarquivo, this, [this] { BTescolherarquivoClick(); });

    // The keyboard: each button's key, named in its hint, turns to the
    // button's page and clicks it; Tab reaches the buttons and Space clicks
    // the one with the focus; Esc closes the window.
    const std::pair<widgets::PanelButton*, QKeySequence> teclas[] = {{BTfazerbackup, Qt::CTRL | Qt::Key_B},
                                                                       {BTabrirpasta, Qt::CTRL | Qt::Key_O},
                                                                       {BTrestaurarbackup, Qt::CTRL | Qt::Key_R},
                                                                       {BTescolherarquivo, Qt::CTRL | Qt::Key_E}};
    // Each shortcut first turns to the button's page so the click happens in sight.
    for (const auto& [button, key] : teclas) {
        button->setTabStop(true);
        button->setHint(button->caption(), key);
        connect(widgets::windowKey(this, key), &QShortcut::activated, this, [this, button = button] {
            PageControl1->setCurrentWidget(button->parentWidget());
            button->click();
        });
    }
    QShortcut* esc = widgets::windowKey(this, Qt::Key_Escape);
    connect(esc, &QShortcut::activated, this, [this] { Image6Click(); });
}

// While the window is shown the program holds no connection of its own: the
// server's jobs have the database to themselves, and the next query that
// opens anywhere connects again.
void TfrmBackup::FormShow() {
    // Datamodule1 may not exist yet; only its Base connection is closed.
    if (Datamodule1) Datamodule1->Base->close();
    // Read from the settings on every show, so a changed database is picked up the next time the
    // window opens.
    edtBanco->setText(data::databaseName(data::readSettings()));
    PageControl1->setCurrentIndex(0);
}

void TfrmBackup::FormClose() {
    if (Datamodule1) Datamodule1->Base->close();
}

void TfrmBackup::TabSheet2Show() { edtData->setFocus(Qt::OtherFocusReason); }

void TfrmBackup::TabSheet3Show() {
    // The settings are read each time the tab shows, so changes made elsewhere appear.
    const data::BackupSettings a = data::readBackupSettings();
    lendoAjustes_ = true;
    CBautomatico->setChecked(a.automatico);
    SEintervalo->setValue(a.intervaloDias);
    SElembrete->setValue(a.lembreteDias);
    // An empty folder is shown as "Nenhuma"; BTnenhumaClick writes the same word.
    edtSegundaPasta->setText(a.segundaPasta.isEmpty() ? QStringLiteral("Nenhuma") : QDir::toNativeSeparators(a.segundaPasta));
    lendoAjustes_ = false;
    mostrarGuardados();
    CBautomatico->setFocus(Qt::OtherFocusReason);
}

void TfrmBackup::salvarAjustes() {
    if (lendoAjustes_) return;
    // Read first and only three fields overwritten, so the second folder and any other setting are
    // kept.
    data::BackupSettings a = data::readBackupSettings();
    a.automatico = CBautomatico->isChecked();
    a.intervaloDias = SEintervalo->value();
    a.lembreteDias = SElembrete->value();
    QString erro;
    if (!data::writeBackupSettings(a, &erro))
        platform::showErrorBox(QStringLiteral("A configuração do backup automático não pôde ser gravada. Confira as permissões da "
                                              "pasta de configuração e tente de novo.\n\n") +
                               erro);
}

void TfrmBackup::BTescolherpastaClick() {
    data::BackupSettings a = data::readBackupSettings();
    // The dialog starts in the current folder when it still exists, else in the home folder; a
    // cancelled dialog returns empty and changes nothing.
    const QString inicio = QFileInfo(a.segundaPasta).isDir() ? a.segundaPasta : QDir::homePath();
    const QString pasta = QFileDialog::getExistingDirectory(this, QStringLiteral("Escolher a pasta da segunda cópia"), inicio);
    if (pasta.isEmpty()) return;
    // Stored as an absolute path.
    a.segundaPasta = QDir(pasta).absolutePath();
    QString erro;
    if (!data::writeBackupSettings(a, &erro)) {
        platform::showErrorBox(QStringLiteral("A pasta da segunda cópia não pôde ser gravada na configuração. Tente de novo.\n\n") + erro);
        return;
    }
    edtSegundaPasta->setText(QDir::toNativeSeparators(a.segundaPasta));
    mostrarGuardados();
}

void TfrmBackup::BTnenhumaClick() {
    data::BackupSettings a = data::readBackupSettings();
    // An empty folder means no second copy; fazer and guardados test for it.
    a.segundaPasta.clear();
    QString erro;
    if (!data::writeBackupSettings(a, &erro)) {
        platform::showErrorBox(QStringLiteral("A configuração do backup automático não pôde ser gravada. Tente de novo.\n\n") + erro);
        return;
    }
    edtSegundaPasta->setText(QStringLiteral("Nenhuma"));
    mostrarGuardados();
}

// The automatic backups this computer reaches, newest first; the file's
// path is kept in the row's first cell.
void TfrmBackup::mostrarGuardados() {
    // Cleared first, so a failure below leaves an empty list and a disabled button.
    GRautomaticos->setRowCount(0);
    QList<backup::automatico::Guardado> guardados;
    try {
        guardados = backup::automatico::guardados(backup::banco(edtBanco->text()), data::readBackupSettings());
    } catch (const backup::Falha&) {
        // A database name that cannot be read: the restore says why when asked.
    }
    const QLocale l = platform::userLocale();
    for (const backup::automatico::Guardado& g : guardados) {
        const int linha = GRautomaticos->rowCount();
        GRautomaticos->insertRow(linha);
        // The date is formatted in the user's locale; the path rides along for
        // BTrestauraresteClick.
        auto* data = new QTableWidgetItem(l.toString(g.momento, QStringLiteral("dd/MM/yyyy HH:mm")));
        data->setData(Qt::UserRole, g.arquivo);
        GRautomaticos->setItem(linha, 0, data);
        // SI units with one decimal: 1500000 bytes show as 1.5 MB, with the locale's decimal
        // separator.
        auto* tamanho = new QTableWidgetItem(l.formattedDataSize(g.tamanho, 1, QLocale::DataSizeSIFormat));
        tamanho->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        GRautomaticos->setItem(linha, 1, tamanho);
        GRautomaticos->setItem(linha, 2, new QTableWidgetItem(QDir::toNativeSeparators(QFileInfo(g.arquivo).absolutePath())));
    }
    // The newest is selected so "Restaurar este" has a current row at once.
    if (GRautomaticos->rowCount() > 0) GRautomaticos->selectRow(0);
    BTrestaurareste->setEnabled(GRautomaticos->rowCount() > 0);
}

void TfrmBackup::BTrestauraresteClick() {
    // With no current row, item gets row -1 and returns null, which the check below catches.
    const QTableWidgetItem* escolhido = GRautomaticos->item(GRautomaticos->currentRow(), 0);
    if (!escolhido) {
        platform::showMessage(QStringLiteral("Escolha na lista o backup automático a restaurar."));
        return;
    }
    const QString arquivo = escolhido->data(Qt::UserRole).toString();
    const QString nome = QDir::toNativeSeparators(arquivo);
    if (!confirmarRestauracao(QStringLiteral("Verifique se este é o backup correto: o backup automático de %1 !!!").arg(escolhido->text()),
                              nome))
        return;
    restaurarDe(arquivo);
}

void TfrmBackup::BTabrirpastaClick() {
    const QString pasta = backup::pastaDeBackup();
    // Created first, so the folder opens even before the first backup.
    QDir().mkpath(pasta);
    platform::openInDesktop(pasta + QLatin1Char('/'));
}

// A backup is the last thing done in a session: success or failure, the
// program ends afterwards. The user is told so, and where the file goes,
// before anything starts, and can still decline.
void TfrmBackup::BTfazerbackupClick() {
    // Read once, so the warning, the copy's name and the backup all use the same day even past
    // midnight.
    const QDate hoje = QDate::currentDate();
    QString arquivo;
    std::optional<backup::Banco> banco;
    try {
        // An unreadable database name is treated as a failed backup, so the program ends here too.
        banco = backup::banco(edtBanco->text());
    } catch (const backup::Falha& f) {
        backupQueFalhou(f.texto());
        return;
    }
    const QString copia = backup::nomeDaCopia(backup::pastaDeBackup(), edtArquivo->text(), hoje);
    // Declining is the one way out that leaves the program running.
    if (!platform::ask(avisoAntesDoBackup(*banco, hoje, copia), kFazerBackup, kNaoFazerBackup)) return;
    try {
        // The progress window lives only while fazerBackup runs.
        backup::ProgressWindow janela(this);
        arquivo = backup::fazerBackup(*banco, hoje, janela.progresso());
    } catch (const std::exception& e) {
        // Any std::exception is caught; a Falha's own text is preferred to what().
        const auto* falha = dynamic_cast<const backup::Falha*>(&e);
        backupQueFalhou(falha ? falha->texto() : QString::fromUtf8(e.what()));
        return;
    }
    // Recorded right after a success, before any message; registrarBackupConferido only warns when
    // it cannot write.
    backup::automatico::registrarBackupConferido(*banco, QDateTime::currentDateTime());
    platform::showInformation(QStringLiteral("Backup realizado com sucesso !"));
    // The copy needs the file on this computer; otherwise only its name on the server is reported.
    if (banco->nesteComputador) {
        bool copiado = false;
        try {
            backup::copiar(arquivo, copia);
            copiado = true;
        } catch (const backup::Falha&) {
            platform::showMessage(QStringLiteral("#Atenção# - Problema ao copiar o arquivo."));
        }
        // The advice under the buttons is to look at the copy; this is the
        // last moment the window can still do it.
        if (copiado) {
            platform::showMessage(QStringLiteral("Arquivo copiado com sucesso para %1").arg(QDir::toNativeSeparators(copia)));
            if (platform::ask(QStringLiteral("Abrir a pasta de backup agora?"), QStringLiteral("Abrir a pasta"), QStringLiteral("Não abrir")))
                BTabrirpastaClick();
        }
    } else {
        platform::showMessage(QStringLiteral("O arquivo de backup ficou no servidor do banco de dados: %1")
                                  .arg(banco->local.withPath(arquivo).name()));
    }
    platform::showMessage(QStringLiteral("O sistema será finalizado automaticamente !!!"));
    platform::terminarAplicacao();
}

// A failure ends the program just as a success does.
void TfrmBackup::backupQueFalhou(const QString& motivo) {
    platform::showErrorBox(QStringLiteral("Erro no Backup ! Tente novamente\n\n") + motivo);
    platform::showMessage(QStringLiteral("O sistema será finalizado automaticamente !!!"));
    platform::terminarAplicacao();
}

QString TfrmBackup::avisoAntesDoBackup(const backup::Banco& banco, const QDate& dia, const QString& copia) {
    // The day's file name comes from arquivoDoDia, in native form for this computer or by its name
    // on the server.
    const QString arquivo = backup::arquivoDoDia(banco, dia);
    const QString onde = banco.nesteComputador
                             ? QStringLiteral("O arquivo de backup será gravado em:\n%1\ne uma cópia dele em:\n%2")
                                   .arg(QDir::toNativeSeparators(arquivo), QDir::toNativeSeparators(copia))
                             : QStringLiteral("O arquivo de backup será gravado no servidor do banco de dados, em:\n%1")
                                   .arg(banco.local.withPath(arquivo).name());
    return QStringLiteral("Ao terminar o backup, o sistema será finalizado automaticamente.\n\n%1\n\nDeseja fazer o backup agora?")
        .arg(onde);
}

// Three warnings, then a yes/no; only yes lets the restore go on.
bool TfrmBackup::confirmarRestauracao(const QString& avisoDoBackup, const QString& arquivo) {
    platform::showMessage(QStringLiteral("É altamente recomendável fazer um backup neste momento antes de restaurar os dados !!!"));
    platform::showMessage(avisoDoBackup);
    platform::showMessage(QStringLiteral("Dados podem ser perdidos caso não seja escolhida data correta !!!"));
    return platform::askYesNo(QStringLiteral("Deseja restaurar os dados do arquivo %1?").arg(arquivo));
}

// A date that cannot be restored is refused before the warnings: the user
// should not confirm a restore that cannot happen.
void TfrmBackup::BTrestaurarbackupClick() {
    QString problema;
    // lerData fills problema with the sentence shown when the date cannot be used.
    const std::optional<QDate> dia = backup::lerData(edtData->displayText(), &problema);
    if (!dia) {
        platform::showErrorBox(problema);
        return;
    }
    std::optional<backup::Banco> banco;
    try {
        banco = backup::banco(edtBanco->text());
    } catch (const backup::Falha& f) {
        platform::showErrorBox(f.texto());
        return;
    }
    const QString arquivo = backup::arquivoDoDia(*banco, *dia);
    // Existence can only be checked for a file on this computer; a file on the server is left for
    // the restore to find.
    if (banco->nesteComputador && !QFileInfo::exists(arquivo)) {
        platform::showErrorBox(QStringLiteral("Não há backup do dia %1: o arquivo %2 não existe. "
                                              "Confira a data, ou use \"Escolher arquivo…\" para restaurar de outro arquivo.")
                                   .arg(dia->toString(QStringLiteral("dd/MM/yy")), QDir::toNativeSeparators(arquivo)));
        return;
    }
    const QString nome = banco->nesteComputador ? QDir::toNativeSeparators(arquivo) : banco->local.withPath(arquivo).name();
    if (!confirmarRestauracao(QStringLiteral("Verifique a data correta do backup !!!"), nome)) return;
    restaurarDe(arquivo);
}

// A chosen file has no typed date to check: the warning names the file and
// the day and hour it was written, which tell one backup from another.
void TfrmBackup::BTescolherarquivoClick() {
    const QString pasta = backup::pastaDeBackup();
    const QString arquivo = QFileDialog::getOpenFileName(this, QStringLiteral("Escolher arquivo de backup"),
                                                         QFileInfo(pasta).isDir() ? pasta : platform::pravolinFolder(),
                                                         QStringLiteral("Backup do banco de dados (*.gbk *.GBK);;Todos os arquivos (*)"));
    if (arquivo.isEmpty()) return;
    const QString nome = QDir::toNativeSeparators(arquivo);
    // The file's last-modified moment is shown as the "written" time.
    const QString gravado = QFileInfo(arquivo).lastModified().toString(QStringLiteral("dd/MM/yyyy HH:mm"));
    if (!confirmarRestauracao(QStringLiteral("Verifique se este é o backup correto: o arquivo %1, gravado em %2 !!!").arg(nome, gravado),
                              nome))
        return;
    restaurarDe(arquivo);
}

void TfrmBackup::restaurarDe(const QString& arquivo) {
    backup::Restaurado feito;
    try {
        // The database is built again from the name, and a Falha here is shown like a failed
        // restore.
        const backup::Banco banco = backup::banco(edtBanco->text());
        // A non-empty warning (no check file beside the backup) is only shown; the restore goes
        // on.
        if (const QString aviso = backup::avisoSemConferencia(banco, arquivo); !aviso.isEmpty()) platform::showMessage(aviso);
        backup::ProgressWindow janela(this);
        feito = backup::restaurar(banco, arquivo, janela.progresso());
    } catch (const backup::Falha& f) {
        // A failed restore keeps the program running, so the user can try again.
        platform::showErrorBox(f.texto());
        return;
    }
    platform::showInformation(QStringLiteral("Restauração realizada com sucesso !"));
    // A safety copy of the database as it was is mentioned only when the restore made one.
    if (!feito.copiaDeSeguranca.isEmpty())
        platform::showMessage(QStringLiteral("O banco de dados como estava antes da restauração foi guardado em:\n%1")
                                  .arg(QDir::toNativeSeparators(feito.copiaDeSeguranca)));
    platform::showInformation(QStringLiteral("O sistema será fechado para completar o processo !"));
    platform::terminarAplicacao();
}
