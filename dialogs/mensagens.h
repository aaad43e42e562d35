#pragma once
// The small modal notices and delete confirmations. Each has a fixed text;
// the confirmations do the deletion themselves.
#include "widgets/form.h"

#include <QStringList>

namespace widgets {
class FlatButton;
}
class QLabel;
class QWidget;

class TMensagem : public widgets::Form {
    Q_OBJECT
public:
    enum class Placement { MainForm, Screen };
    enum class Kind { Notice, Confirmation };

    struct Design {
        const char* name;
        int height;          // client height (width is 439)
        QPoint panelAt;      // the inner panel's place
        int faceTop;         // -1: no face
        QStringList lines;   // text lines
        QList<int> lineTops;
        Kind kind;
        Placement placement;
    };

    explicit TMensagem(const Design& design);

    widgets::FlatButton* FlatButton1 = nullptr;  // "OK", or "Sim"
    widgets::FlatButton* FlatButton2 = nullptr;  // "Não"
    QWidget* FlatPanel1 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    // On a notice Enter and Esc do what "OK" does; on a confirmation Esc does
    // what "Não" does and Enter nothing, so that no key deletes by default.
    void keyPressEvent(QKeyEvent* event) override;
    virtual void FlatButton1Click() { close(); }
    virtual void FlatButton2Click() { close(); }

private:
    Placement placement_;
    Kind kind_;
};

class TFRmensagem1 : public TMensagem {
    Q_OBJECT
public:
    TFRmensagem1();
};

class TFRmensagem5 : public TMensagem {
    Q_OBJECT
public:
    TFRmensagem5();
};

// "Sim" deletes the current client.
class TFRmensagem6 : public TMensagem {
    Q_OBJECT
public:
    TFRmensagem6();

protected:
    void FlatButton1Click() override;
};

// "OK" closes the delete confirmation beneath it, then itself.
class TFRmensagem8 : public TMensagem {
    Q_OBJECT
public:
    TFRmensagem8();

protected:
    void FlatButton1Click() override;
};

class TFRmensagem9 : public TMensagem {
    Q_OBJECT
public:
    TFRmensagem9();
};

// "Sim" deletes the current receipt.
class TFRmensagem10 : public TMensagem {
    Q_OBJECT
public:
    TFRmensagem10();

protected:
    void FlatButton1Click() override;
};

class TFRmensagem12 : public TMensagem {
    Q_OBJECT
public:
    TFRmensagem12();
};

extern TFRmensagem1* FRmensagem1;
extern TFRmensagem5* FRmensagem5;
extern TFRmensagem6* FRmensagem6;
extern TFRmensagem8* FRmensagem8;
extern TFRmensagem9* FRmensagem9;
extern TFRmensagem10* FRmensagem10;
extern TFRmensagem12* FRmensagem12;
