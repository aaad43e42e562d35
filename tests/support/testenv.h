#pragma once
// A throw-away world for one test program: HOME and XDG_CONFIG_HOME point at
// a temporary folder, where ~/Pravolin/CONTROLE.FDB is created with the
// program's schema.
#include "db/connection.h"

#include <QColor>
#include <QSize>
#include <QString>
#include <QVariantHash>
#include <QTemporaryDir>

#include <memory>

namespace testenv {

class Sandbox {
public:
    Sandbox();
    QString home() const { return dir_.path(); }
    QString configFolder() const;  // ~/.config/pravolin
    QString databasePath() const;  // ~/Pravolin/CONTROLE.FDB
    // Writes ~/.config/pravolin/Arquivo.ini with these lines under
    // [Configuracoes], and the lines of backupIni() under [Backup].
    void writeIni(const QStringList& lines) const;
    // The automatic backup at close and the reminder at the login are off in
    // the tests' settings, unless a test asks for them: each would otherwise
    // add a window to every test that logs in or closes the main window.
    void setBackupIni(const QStringList& lines) { backupLines_ = lines; }
    // Creates the database as "pravolin-cli criar-banco" does.
    void createDatabase() const;
    // Removes the database file (the program must not have it open).
    void dropDatabase() const;

private:
    QTemporaryDir dir_;
    QStringList backupLines_{QStringLiteral("Automatico=0"), QStringLiteral("LembreteDias=0")};
};

// Creates the data module and every window as the program does at start,
// and destroys them at the end of the scope.
class Program {
public:
    Program();
    ~Program();
};

// A connection of its own to the database, with the program's account and
// transaction settings: another user of the same database. Nothing it does
// is committed until the test says so.
struct SecondConnection {
    explicit SecondConnection(const QString& database);
    db::Connection connection;
    db::Transaction transaction;
};

// A second connection with a transaction left open, rolled back at the end
// of the scope: what another user of the same database holds (a row it is
// changing stays locked for the program meanwhile).
class OtherUser : SecondConnection {
public:
    explicit OtherUser(const QString& database) : SecondConnection(database) {}
    ~OtherUser() {
        transaction.rollback();
        connection.close();
    }
    void execute(const QString& sql) { connection.execute(sql); }
};

// Has the database "Arquivo.ini" names dropped by what serves it (the
// server, for "host:/path"); false when it is there and was not dropped.
bool dropConfiguredDatabase();

// Attaches to a database file as the program does (its account, WIN1252)
// and detaches again; the engine's refusal is thrown as db::Error.
void attachAndDetach(const QString& database);

// Runs a statement on a second connection of its own, committed at once,
// and answers the first column of the first row as text (or empty).
QString queryValue(const QString& database, const QString& sql);
void execute(const QString& database, const QString& sql);
// Inserts one row through a query, committed at once: values by column name
// (blobs as bytes).
void insertRow(const QString& database, const QString& table, const QVariantHash& values);
// Stand-ins for the desktop's xdg-email and xdg-open, first on the PATH while
// it lives: each records its arguments, one per line, and ends with the exit
// code given (3 is xdg-email's "no mail program").
class DesktopStandIn {
public:
    explicit DesktopStandIn(int emailExitCode = 0);
    ~DesktopStandIn();
    DesktopStandIn(const DesktopStandIn&) = delete;
    DesktopStandIn& operator=(const DesktopStandIn&) = delete;
    // The arguments of each call, in order.
    QList<QStringList> emailCalls() const;
    QList<QStringList> openCalls() const;
    QString folder() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
    QByteArray oldPath_;
};

// A plain picture of one colour as the bytes of a picture file (an issuer's logo).
QByteArray pictureBytes(const QSize& size, const QColor& color, const char* format);
inline QByteArray pngBytes(const QSize& size, const QColor& color) { return pictureBytes(size, color, "PNG"); }

}  // namespace testenv
