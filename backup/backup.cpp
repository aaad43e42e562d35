#include "backup/backup.h"

#include "widgets/buttons.h"
#include "widgets/colors.h"
#include "widgets/headerbar.h"

TfrmBackup* frmBackup = nullptr;

TfrmBackup::TfrmBackup() : Form(QStringLiteral("frmBackup"), QRect(277, 220, 594, 351)) {
    setBackground(QColor(240, 240, 240));
    widgets::HeaderBar* header = addHeaderBar(QStringLiteral(" Backup / Restauração"), 34, 24, QStringLiteral("Segoe UI Semibold"));
    header->closeButton()->setObjectName(QStringLiteral("Image6"));
}
