/*
 * Builds the client import window and the table model that shows a read file line by line. abrir
 * reads the file, classifies each line against the database, then hands the result to mostrar.
 * mostrar stores the result, fills the labels and table through preencher, and shows the window
 * modally. Importar writes the new clients, rereads the shared client list and closes the window,
 * so abrir returns how many clients were written. The model only points into leitura_, so it must
 * let go of it before leitura_ is cleared.
 */
#include "registers/importar.h"

#include "data/datamodule.h"
#include "db/error.h"
#include "platform/messages.h"
#include "rules/cpfcnpj.h"
#include "widgets/buttons.h"
#include "widgets/colors.h"
#include "widgets/fonts.h"
#include "widgets/headerbar.h"
#include "widgets/placing.h"
#include "widgets/step.h"
#include "widgets/toolbar.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QScopeGuard>
#include <QShortcut>
#include <QTableView>

#include <iterator>

TFRimportar* FRimportar = nullptr;

using namespace widgets;
using importacao::Situacao;

// ------------------------------------------------------------- the model

void ModeloDaImportacao::mostrar(const importacao::Leitura* leitura) {
    // The reset around the pointer swap makes attached views drop every row and read the new lines
    // again. The model does not own the Leitura it points to.
    beginResetModel();
    leitura_ = leitura;
    endResetModel();
}

const importacao::Linha* ModeloDaImportacao::linha(int row) const {
    // Returns null when there is no reading or the row is out of range, so data() can answer any
    // index without checking first.
    return leitura_ && row >= 0 && row < leitura_->linhas.size() ? &leitura_->linhas[row] : nullptr;
}

int ModeloDaImportacao::rowCount(const QModelIndex& parent) const {
    // A flat table: no row has children, and there are no rows until a reading is shown.
    return parent.isValid() || !leitura_ ? 0 : int(leitura_->linhas.size());
}

int ModeloDaImportacao::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColunas; }

QColor ModeloDaImportacao::fundo(Situacao situacao) {
    switch (situacao) {
    case Situacao::Novo: return QColor(224, 243, 226);
    case Situacao::JaCadastrado: return QColor(234, 234, 234);
    case Situacao::Erro: return QColor(252, 222, 218);
    }
    // Returned for a situation value outside the three cases.
    return Qt::white;
}

namespace {

// A small sign before the situation's text, a shape of its own for each: a
// plus for what will be added, an equals sign for what is there already, a
// cross for what is refused.
QPixmap sinal(Situacao situacao) {
    // One pixmap is kept per situation and drawn only on first use; later calls return the cached
    // one. Its 14-pixel size matches the icon size set on the table.
    static QPixmap prontos[3];
    QPixmap& pm = prontos[int(situacao)];
    if (!pm.isNull()) return pm;
    pm = QPixmap(14, 14);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor cor = situacao == Situacao::Novo ? QColor(30, 130, 60) : situacao == Situacao::Erro ? QColor(190, 40, 30)
                                                                                                      : QColor(90, 90, 90);
    p.setPen(QPen(cor, 2.6, Qt::SolidLine, Qt::RoundCap));
    if (situacao == Situacao::Novo) {
        p.drawLine(QPointF(7, 2.5), QPointF(7, 11.5));
        p.drawLine(QPointF(2.5, 7), QPointF(11.5, 7));
    } else if (situacao == Situacao::Erro) {
        p.drawLine(QPointF(3, 3), QPointF(11, 11));
        p.drawLine(QPointF(11, 3), QPointF(3, 11));
    } else {
        p.drawLine(QPointF(2.5, 5), QPointF(11.5, 5));
        p.drawLine(QPointF(2.5, 9.5), QPointF(11.5, 9.5));
    }
    return pm;
}

QString documento(const importacao::Cliente& c) {
    // Prefers the CPF; the CNPJ is used only when the CPF is empty. A client with neither gets an
    // empty cell, and formatar is not called.
    const QString numero = c.cpf.isEmpty() ? c.cnpj : c.cpf;
    return numero.isEmpty() ? QString() : cpfcnpj::formatar(numero);
}

}  // namespace

QVariant ModeloDaImportacao::data(const QModelIndex& index, int role) const {
    const importacao::Linha* l = index.isValid() ? linha(index.row()) : nullptr;
    if (!l) return {};
    const importacao::Cliente& c = l->cliente;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        switch (index.column()) {
        // The hint repeats each cell's text so that a cut-off cell can be read in full. The line
        // number is short, so it gets no hint.
        case kLinha: return role == Qt::DisplayRole ? QVariant(l->numero) : QVariant();
        case kSituacao: return importacao::textoDaSituacao(l->situacao);
        case kMotivo: return l->motivo;
        case kNome: return c.nome;
        case kCpfCnpj: return documento(c);
        case kEmail: return c.email;
        case kTelefone: return c.telefone;
        case kCidade: return c.cidade;
        case kUf: return c.uf;
        }
        return {};
    case Qt::BackgroundRole: return fundo(l->situacao);
    // Black text on every row keeps it readable on the light green, grey and red backgrounds
    // whatever the style's palette.
    case Qt::ForegroundRole: return QColor(Qt::black);
    case Qt::DecorationRole: return index.column() == kSituacao ? QVariant(sinal(l->situacao)) : QVariant();
    case Qt::FontRole:
        // Only the situation cell of a refused line is bold.
        if (index.column() == kSituacao && l->situacao == Situacao::Erro) return uiFont(QStringLiteral("Segoe UI"), 13, true);
        return {};
    case Qt::TextAlignmentRole:
        return index.column() == kLinha ? int(Qt::AlignRight | Qt::AlignVCenter) : int(Qt::AlignLeft | Qt::AlignVCenter);
    }
    return {};
}

QVariant ModeloDaImportacao::headerData(int section, Qt::Orientation orientation, int role) const {
    // Only the horizontal titles are set here; every other role and orientation is left to the
    // base class.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return QAbstractTableModel::headerData(section, orientation, role);
    static const char* const titulos[kColunas] = {"Linha", "Situação", "Motivo", "Nome", "CPF/CNPJ", "E-mail", "Telefone", "Cidade", "UF"};
    return section >= 0 && section < kColunas ? QString::fromUtf8(titulos[section]) : QVariant();
}

// ------------------------------------------------------------- the window

namespace {

PanelButton* botao(QWidget* parent, const char* name, const QString& caption, const QRect& place, const QColor& color) {
    PanelButton* b = placePanelButton(parent, name, caption, place, color, uiFont(QStringLiteral("Segoe UI"), 14, true));
    // Unlike the default panel button, these can be reached with Tab.
    b->setTabStop(true);
    return b;
}

QFont fonte(bool semibold = false) {
    return uiFont(semibold ? QStringLiteral("Segoe UI Semibold") : QStringLiteral("Segoe UI"), 15);
}

// The register and the lookups read the shared client list: read again, it
// has the clients just written, with the same client current as before.
void lerClientesDeNovo() {
    db::Query* clientes = Datamodule1->Clientes;
    // Leaves the list alone while it is closed or a row is being edited, so an unsaved client is
    // not lost.
    if (!clientes->isOpen() || clientes->isEditing()) return;
    // The current client is remembered by ID_CLIENTE and found again after reopening. If the list
    // was empty, the first row stays current.
    const QVariant atual = clientes->isEmpty() ? QVariant() : clientes->fieldByName(QStringLiteral("ID_CLIENTE")).value();
    clientes->close();
    clientes->open();
    if (atual.isValid()) clientes->locate(QStringLiteral("ID_CLIENTE"), atual);
}

}  // namespace

QString TFRimportar::filtroDeArquivos() { return QStringLiteral("Planilhas e contatos (*.csv *.vcf);;Todos os arquivos (*)"); }

TFRimportar::TFRimportar() : Form(QStringLiteral("FRimportar"), QRect(12, 30, 1000, 600)) {
    setBackground(QColor(240, 240, 240));
    addHeaderBar(QStringLiteral("IMPORTAR CLIENTES"));

    Larquivo = placeLabel(this, QString(), QPoint(16, 44), fonte(true));
    Larquivo->setObjectName(QStringLiteral("Larquivo"));
    Lresumo = placeLabel(this, QString(), QPoint(16, 70), fonte());
    Lresumo->setObjectName(QStringLiteral("Lresumo"));
    Lignoradas = placeLabel(this, QString(), QPoint(16, 94), fonte(), QColor(90, 90, 90));
    Lignoradas->setObjectName(QStringLiteral("Lignoradas"));
    for (QLabel* l : {Larquivo, Lresumo, Lignoradas}) {
        l->setFixedWidth(968);
        l->setTextFormat(Qt::PlainText);
    }
    // Long file names and many unknown titles are cut at the label's end; the
    // whole text is in the hint.
    Larquivo->setFixedHeight(24);
    Lignoradas->setFixedHeight(22);

    modelo = new ModeloDaImportacao(this);
    TBlinhas = new QTableView(this);
    TBlinhas->setObjectName(QStringLiteral("TBlinhas"));
    TBlinhas->setGeometry(16, 122, 968, 414);
    TBlinhas->setAccessibleName(QStringLiteral("Linhas do arquivo"));
    TBlinhas->setFont(uiFont(QStringLiteral("Segoe UI"), 13));
    TBlinhas->setModel(modelo);
    TBlinhas->setSelectionBehavior(QAbstractItemView::SelectRows);
    TBlinhas->setSelectionMode(QAbstractItemView::SingleSelection);
    TBlinhas->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TBlinhas->setTabKeyNavigation(false);
    TBlinhas->setWordWrap(false);
    TBlinhas->setTextElideMode(Qt::ElideRight);
    TBlinhas->setIconSize(QSize(14, 14));
    TBlinhas->verticalHeader()->hide();
    // One height for every row: the view then never measures the rows it
    // does not show.
    TBlinhas->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    TBlinhas->verticalHeader()->setDefaultSectionSize(24);
    TBlinhas->horizontalHeader()->setMinimumSectionSize(30);
    // The eight set widths below add up to 916 of the view's 968 pixels; UF, stretched as the last
    // column, takes the rest.
    TBlinhas->horizontalHeader()->setDefaultSectionSize(36);  // UF's, stretched to the end
    TBlinhas->horizontalHeader()->setStretchLastSection(true);
    TBlinhas->horizontalHeader()->setHighlightSections(false);
    // The nine columns side by side in the window's width; a longer text is
    // cut short and shown whole in its hint.
    const int larguras[] = {44, 118, 144, 160, 130, 128, 108, 84};
    for (int i = 0; i < int(std::size(larguras)); ++i) TBlinhas->setColumnWidth(i, larguras[i]);

    BTrelatorio = botao(this, "BTrelatorio", QStringLiteral("Salvar relatório"), QRect(16, 548, 170, 40), QColor(67, 78, 84));
    BTimportar = botao(this, "BTimportar", QStringLiteral("Importar"), QRect(724, 548, 130, 40), kOrange);
    BTfechar = botao(this, "BTfechar", QStringLiteral("Fechar"), QRect(864, 548, 120, 40), QColor(67, 78, 84));
    // Tab runs from the table to Importar, then to Salvar relatório, then to Fechar.
    setTabOrder(TBlinhas, BTimportar);
    setTabOrder(BTimportar, BTrelatorio);
    setTabOrder(BTrelatorio, BTfechar);

    onClick(BTimportar, this, [this] { BTimportarClick(); });
    onClick(BTrelatorio, this, [this] { BTrelatorioClick(); });
    onClick(BTfechar, this, [this] { close(); });
    // Esc closes the window, as Fechar does.
    connect(windowKey(this, Qt::Key_Escape), &QShortcut::activated, this, [this] { close(); });
}

int TFRimportar::abrir(const QString& caminho) {
    QString arquivo = caminho;
    if (arquivo.isEmpty()) {
        // With no path given, the user picks one. Cancelling returns 0 without showing the window.
        arquivo = QFileDialog::getOpenFileName(QApplication::activeWindow(), QStringLiteral("Escolher o arquivo de clientes"),
                                               QDir::homePath(), filtroDeArquivos());
        if (arquivo.isEmpty()) return 0;
    }
    importacao::Leitura lida;
    QString ilegivel;
    {
        // A file of many thousands of lines takes a moment to read and to
        // look up in the register.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // Restores the cursor on every way out of the block, including an exception other than
        // Ilegivel.
        const auto restaura = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        try {
            lida = importacao::ler(arquivo);
        } catch (const importacao::Ilegivel& e) {
            ilegivel = e.texto();
        }
        // Classification against the database runs only on a file that could be read, and still
        // under the wait cursor.
        if (ilegivel.isEmpty()) importacao::classificar(Datamodule1->Base, lida);
    }
    if (!ilegivel.isEmpty()) {
        platform::showErrorBox(ilegivel);
        return 0;
    }
    return mostrar(arquivo, std::move(lida));
}

int TFRimportar::mostrar(const QString& caminho, importacao::Leitura leitura) {
    // Reset before the window opens, so a window closed without importing returns 0.
    importados_ = 0;
    caminho_ = caminho;
    leitura_ = std::move(leitura);
    preencher();
    showModal();
    // Holds what BTimportarClick stored, since it is read after showModal returns.
    return importados_;
}

void TFRimportar::preencher() {
    const QFileInfo info(caminho_);
    Larquivo->setText(QStringLiteral("Arquivo: %1 (%2)").arg(info.fileName(), leitura_.formato));
    Larquivo->setToolTip(QDir::toNativeSeparators(info.absoluteFilePath()));
    const importacao::Resumo resumo = importacao::resumir(leitura_);
    Lresumo->setText(importacao::textoDoResumo(resumo));
    const QString ignoradas = QStringLiteral("Colunas ignoradas: ") + leitura_.colunasIgnoradas.join(QStringLiteral(", "));
    Lignoradas->setText(ignoradas);
    Lignoradas->setToolTip(ignoradas);
    // The ignored-columns line is hidden when every column of the file was recognised.
    Lignoradas->setVisible(!leitura_.colunasIgnoradas.isEmpty());
    modelo->mostrar(&leitura_);
    // Importar is enabled only when at least one line is new. A file whose lines are all already
    // registered or refused can still produce a report.
    BTimportar->setEnabled(resumo.novos > 0);
    BTrelatorio->setEnabled(!leitura_.linhas.isEmpty());
    if (!leitura_.linhas.isEmpty()) TBlinhas->selectRow(0);
    TBlinhas->scrollToTop();
}

void TFRimportar::FormShow() { TBlinhas->setFocus(Qt::OtherFocusReason); }

void TFRimportar::FormClose() {
    // The model lets go of leitura_ before it is emptied, so the view never reads lines that are
    // gone.
    modelo->mostrar(nullptr);
    leitura_ = {};
}

void TFRimportar::BTimportarClick() {
    // A second guard beside the disabled button: with no new line there is nothing to write.
    if (importacao::resumir(leitura_).novos == 0) return;
    int gravados = 0;
    try {
        gravados = importacao::importar(Datamodule1->Base, leitura_);
    } catch (const importacao::CadastradosNoMeioTempo& e) {
        // Some clients were registered by someone else meanwhile. The lines are classified again
        // and the window refreshed, and it stays open so Importar can be tried on what is still
        // new.
        importacao::classificar(Datamodule1->Base, leitura_);
        preencher();
        platform::showWarning(e.texto());
        return;
    } catch (const std::exception& e) {
        // Nothing was written, so the window stays open on the same reading.
        platform::showErrorBox(QStringLiteral("Nenhum cliente foi importado: o banco de dados recusou a gravação. Confira o motivo "
                                              "abaixo, corrija-o e clique em Importar de novo.\n\n%1")
                                   .arg(db::userMessage(e)));
        return;
    }
    importados_ = gravados;
    // Rereads the shared client list so the register and the lookups show the imported clients.
    lerClientesDeNovo();
    // For example, gravados = 1 gives "1 cliente importado." and gravados = 5 gives "5 clientes
    // importados.".
    platform::showInformation(gravados == 1 ? QStringLiteral("1 cliente importado.")
                                            : QStringLiteral("%1 clientes importados.").arg(gravados));
    close();
}

void TFRimportar::BTrelatorioClick() {
    const QFileInfo origem(caminho_);
    // Suggests a name beside the source file. For example, /dados/clientes.csv suggests
    // /dados/clientes-relatorio.csv, and a.b.csv suggests a.b-relatorio.csv.
    const QString sugerido = origem.absoluteDir().filePath(origem.completeBaseName() + QStringLiteral("-relatorio.csv"));
    QString destino = QFileDialog::getSaveFileName(this, QStringLiteral("Salvar o relatório da importação"), sugerido,
                                                   QStringLiteral("Planilha CSV (*.csv);;Todos os arquivos (*)"));
    if (destino.isEmpty()) return;
    // A name typed without an extension gets ".csv"; for example, "relatorio" becomes
    // "relatorio.csv".
    if (QFileInfo(destino).suffix().isEmpty()) destino += QStringLiteral(".csv");
    // The same file under another name (a link to it) is the same file.
    const QString alvo = QFileInfo(destino).canonicalFilePath();
    // A file that does not exist yet has an empty canonical path, so a new report name never
    // matches the source.
    if (!alvo.isEmpty() && alvo == origem.canonicalFilePath()) {
        platform::showErrorBox(QStringLiteral("O relatório não foi gravado: %1 é o próprio arquivo que está sendo importado. "
                                              "Escolha outro nome para o relatório.")
                                   .arg(QDir::toNativeSeparators(destino)));
        return;
    }
    try {
        importacao::salvarRelatorio(leitura_, destino);
    } catch (const importacao::NaoGravado& e) {
        platform::showErrorBox(e.texto());
        return;
    }
    platform::showInformation(QStringLiteral("Relatório gravado em %1.").arg(QDir::toNativeSeparators(destino)));
}
