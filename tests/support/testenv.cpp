/*
 * Sets up a throw-away test world and the helpers that work on its database. Sandbox points HOME
 * and XDG_CONFIG_HOME at a temporary folder, writes the ini there and creates the database from
 * those settings. Each database helper reads the settings when it is called, opens a connection of
 * its own, and commits when its function returns. DesktopStandIn puts two logging shell scripts
 * first on PATH, and calls() reads their logs back.
 */
#include "support/testenv.h"

#include "app/startup.h"
#include "data/datamodule.h"
#include "data/schema.h"
#include "data/settings.h"
#include "db/connection.h"
#include "db/error.h"
#include "db/firebird.h"
#include "db/query.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QFile>
#include <QTextStream>

#include <cstdlib>
#include <stdexcept>

namespace testenv {

Sandbox::Sandbox() {
    if (!dir_.isValid()) throw std::runtime_error("no temporary folder");
    // The third argument 1 overwrites any value already set, so every later lookup of home or
    // config folders in this process lands in the sandbox.
    setenv("HOME", QFile::encodeName(dir_.path()).constData(), 1);
    setenv("XDG_CONFIG_HOME", QFile::encodeName(dir_.path() + "/.config").constData(), 1);
    // The config folder and its parents are made here, so writeIni can open its file without
    // making folders.
    QDir().mkpath(configFolder());
}

QString Sandbox::configFolder() const { return dir_.path() + "/.config/pravolin"; }
QString Sandbox::databasePath() const { return dir_.path() + "/Pravolin/CONTROLE.FDB"; }

void Sandbox::writeIni(const QStringList& lines) const {
    QFile f(configFolder() + "/Arquivo.ini");
    // Truncate makes each call replace the whole file, so both sections are written anew every
    // time.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) throw std::runtime_error("cannot write Arquivo.ini");
    QTextStream out(&f);
    out << "[Configuracoes]\n";
    for (const QString& l : lines) out << l << "\n";
    out << "\n[Backup]\n";
    for (const QString& l : backupLines_) out << l << "\n";
}

void Sandbox::createDatabase() const {
    // The settings come from the ini last written, so the database is created where, and with the
    // login, that ini names.
    const data::Settings s = data::readSettings();
    schema::createDatabase(data::attachParams(s), s.usuarioLogin, s.senhaLogin);
}

// Only the file at the sandbox's default path is removed; a database the ini places elsewhere
// stays.
void Sandbox::dropDatabase() const { QFile::remove(databasePath()); }

// A db::Error from attach is taken to mean there is no database, and the answer is true. An engine
// exception from the drop releases the attachment and answers false.
bool dropConfiguredDatabase() {
    Firebird::IAttachment* att = nullptr;
    try {
        att = db::fb::attach(data::attachParams(data::readSettings()));
    } catch (const db::Error&) {
        return true;  // none there
    }
    db::fb::Status st;
    try {
        att->dropDatabase(&st);
    } catch (const Firebird::FbException&) {
        att->release();
        return false;
    }
    return true;
}

Program::Program() { app::createInstances(); }
Program::~Program() { app::destroyInstances(); }

SecondConnection::SecondConnection(const QString& database) {
    const data::Settings s = data::readSettings();
    connection.setDatabaseName(database);
    // These are the program's account and WIN1252 character set, so text written here reads back
    // as the program sees it.
    connection.setParams({"user_name=" + s.usuarioBD, "password=" + s.senhaBD, "lc_ctype=WIN1252"});
    // The connection and the transaction point at each other before open; this transaction is the
    // one the helpers commit or OtherUser rolls back.
    connection.setDefaultTransaction(&transaction);
    transaction.setConnection(&connection);
    connection.open();
}

// This builds a connection as SecondConnection does, but on locals, and closes it at once. A
// refusal from open leaves through its exception.
void attachAndDetach(const QString& database) {
    const data::Settings s = data::readSettings();
    db::Connection connection;
    db::Transaction transaction;
    connection.setDatabaseName(database);
    connection.setParams({"user_name=" + s.usuarioBD, "password=" + s.senhaBD, "lc_ctype=WIN1252"});
    connection.setDefaultTransaction(&transaction);
    transaction.setConnection(&connection);
    connection.open();
    connection.close();
}

// Gives f a fresh connection, then commits whatever transaction f left active, so the program sees
// the work at once. If f throws, the commit is skipped.
static void withConnection(const QString& database, const std::function<void(db::Connection&, db::Transaction&)>& f) {
    SecondConnection other(database);
    f(other.connection, other.transaction);
    if (other.transaction.active()) other.transaction.commit();
    other.connection.close();
}

QString queryValue(const QString& database, const QString& sql) {
    QString result;
    withConnection(database, [&](db::Connection& c, db::Transaction& t) {
        db::Query q;
        q.setDatabase(&c);
        q.setTransaction(&t);
        q.setSql({sql});
        q.open();
        // Only the first field of the first row is read; an empty result leaves result empty.
        if (!q.isEmpty()) result = q.field(0).asString();
        q.close();
    });
    return result;
}

void execute(const QString& database, const QString& sql) {
    withConnection(database, [&](db::Connection& c, db::Transaction&) { c.execute(sql); });
}

void insertRow(const QString& database, const QString& table, const QVariantHash& values) {
    withConnection(database, [&](db::Connection& c, db::Transaction& t) {
        // The update statements come from the schema's description of the table, which lets post()
        // write the inserted record.
        const db::UpdateSql update = schema::updateSql(schema::table(table));
        db::Query q;
        q.setDatabase(&c);
        q.setTransaction(&t);
        // "where 1 = 0" opens the table's columns with no rows, enough for insert() to start an
        // empty record whose fields are set by name.
        q.setSql({QStringLiteral("select * from %1 where 1 = 0").arg(table)});
        q.setUpdateSql(&update);
        q.open();
        q.insert();
        for (auto it = values.begin(); it != values.end(); ++it) q.fieldByName(it.key()).setValue(it.value());
        q.post();
        q.close();
    });
}

QByteArray pictureBytes(const QSize& size, const QColor& color, const char* format) {
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, format);
    return bytes;
}

// Splits a log written by the scripts into one list per call; an absent log gives an empty list.
// For example, the lines "a", "b", "--fim--", "", "--fim--" give [["a","b"], []].
static QList<QStringList> calls(const QString& log) {
    QFile f(log);
    QList<QStringList> out;
    if (!f.open(QIODevice::ReadOnly)) return out;
    // Each call: its arguments, one per line, then a line "--fim--".
    QStringList current;
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line == "--fim--") {
            out << current;
            current.clear();
        } else if (!line.isEmpty() || !current.isEmpty()) {
            current << QString::fromUtf8(line);
        }
    }
    return out;
}

// PATH is saved before any change, so the destructor can put it back exactly.
DesktopStandIn::DesktopStandIn(int emailExitCode) : oldPath_(qgetenv("PATH")) {
    if (!dir_.isValid()) throw std::runtime_error("no temporary folder");
    // Each script appends its arguments one per line to its log, then the marker calls() splits
    // on, and exits with the given code.
    auto script = [this](const QString& name, const QString& log, int code) {
        QFile f(dir_.filePath(name));
        if (!f.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write a stand-in");
        f.write(QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> '%1'\necho --fim-- >> '%1'\nexit %2\n")
                    .arg(dir_.filePath(log))
                    .arg(code)
                    .toUtf8());
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    };
    script(QStringLiteral("xdg-email"), QStringLiteral("email.log"), emailExitCode);
    script(QStringLiteral("xdg-open"), QStringLiteral("open.log"), 0);
    // Putting the folder first makes these scripts win over any installed xdg-email or xdg-open
    // for processes started while this object lives.
    qputenv("PATH", QFile::encodeName(dir_.path()) + ":" + oldPath_);
}

DesktopStandIn::~DesktopStandIn() { qputenv("PATH", oldPath_); }

QList<QStringList> DesktopStandIn::emailCalls() const { return calls(dir_.filePath(QStringLiteral("email.log"))); }
QList<QStringList> DesktopStandIn::openCalls() const { return calls(dir_.filePath(QStringLiteral("open.log"))); }

}  // namespace testenv
