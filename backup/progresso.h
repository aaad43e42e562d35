#pragma once
// The window shown while the server backs up or restores: the stage, the
// table being copied, a busy bar, no cancel. The program keeps to its one
// thread: the window is repainted between the lines the server writes.
#include "backup/operacoes.h"

#include <QDialog>
#include <QElapsedTimer>

class QLabel;
class QProgressBar;

namespace backup {

class ProgressWindow : public QDialog {
    Q_OBJECT
public:
    // Shown at once, centred over its owner, keeping input from every other window.
    explicit ProgressWindow(QWidget* owner);
    // Reports to this window.
    Progresso progresso();
    void mostrar(const QString& etapa, const QString& detalhe);
    QString etapa() const;
    QString detalhe() const;

protected:
    // Neither Esc nor the window manager closes it: the server's job cannot be stopped halfway.
    void reject() override {}
    void closeEvent(QCloseEvent* event) override;

private:
    QLabel* etapa_;
    QLabel* detalhe_;
    QProgressBar* barra_;
    QElapsedTimer desdeAPintura_;
};

}  // namespace backup
