/*
 * Builds the modal progress window and keeps it painted while the caller holds the program's one
 * thread. The constructor lays out a stage header, a detail line and a bar that only shows it is
 * busy, then shows the window at once. progresso() wraps mostrar in the callback that the backup
 * and restore code calls between the server's lines. mostrar repaints and handles pending events
 * itself, at most once per 100 ms unless the stage changes.
 */
#include "backup/progresso.h"

#include "widgets/colors.h"
#include "widgets/fonts.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>

namespace backup {

ProgressWindow::ProgressWindow(QWidget* owner) : QDialog(owner, Qt::Window | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("frmProgresso"));
    setWindowModality(Qt::ApplicationModal);
    setFixedSize(440, 130);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(240, 240, 240));
    setPalette(pal);

    etapa_ = new QLabel(this);
    etapa_->setObjectName(QStringLiteral("etapa"));
    etapa_->setGeometry(0, 0, width(), 34);
    etapa_->setAutoFillBackground(true);
    etapa_->setIndent(10);
    etapa_->setFont(widgets::uiFont(QStringLiteral("Segoe UI Semibold"), 18));
    QPalette header = etapa_->palette();
    header.setColor(QPalette::Window, widgets::kHeaderGrey);
    header.setColor(QPalette::WindowText, Qt::white);
    etapa_->setPalette(header);

    detalhe_ = new QLabel(this);
    detalhe_->setObjectName(QStringLiteral("detalhe"));
    detalhe_->setGeometry(20, 48, width() - 40, 24);
    detalhe_->setFont(widgets::uiFont(QStringLiteral("Segoe UI"), 14));

    barra_ = new QProgressBar(this);
    barra_->setGeometry(20, 84, width() - 40, 22);
    barra_->setRange(0, 0);  // busy: the server does not say how far it is
    barra_->setTextVisible(false);

    // Subtracting the window's own centre puts its centre on the owner's; with no owner, the
    // window system places it.
    if (owner) move(owner->geometry().center() - rect().center());
    show();
    // Started after show, so the first repaint of an unchanged stage waits 100 ms from now.
    desdeAPintura_.start();
}

Progresso ProgressWindow::progresso() {
    // The callback captures this, so it must not be called after the window is destroyed.
    return [this](const QString& etapa, const QString& detalhe) { mostrar(etapa, detalhe); };
}

void ProgressWindow::mostrar(const QString& etapa, const QString& detalhe) {
    // Compared before setText; afterwards the texts would always be equal and no stage would count
    // as new.
    const bool novaEtapa = etapa != etapa_->text();
    etapa_->setText(etapa);
    detalhe_->setText(detalhe);
    // The server writes hundreds of lines a second; a few repaints a second
    // are enough to see the window live.
    if (!novaEtapa && desdeAPintura_.elapsed() < 100) return;
    desdeAPintura_.restart();
    repaint();
    // Handles paint and input events for at most 20 ms, so the server's next line is not held up
    // for long.
    QApplication::processEvents(QEventLoop::AllEvents, 20);
}

QString ProgressWindow::etapa() const { return etapa_->text(); }
QString ProgressWindow::detalhe() const { return detalhe_->text(); }

// Every close request is refused.
void ProgressWindow::closeEvent(QCloseEvent* event) { event->ignore(); }

}  // namespace backup
