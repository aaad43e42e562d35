#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The program as a screen reader meets it, through AT-SPI alone.

Walks the tree of every window it reaches: a control that reacts to a click
is a push button with a name and a press action, a box has a name. Logs in
by pressing "Acessar Sistema", opens the client register by the menu and the
picture button, types a client through the boxes' editable-text interface
and saves it with "Salvar Cadastro"; the client is then in the database.

Arguments: the program and pravolin-cli. Runs inside a D-Bus session under
an X display (atspi.sh).
"""
import csv
import os
import subprocess
import sys
import tempfile
import time

import pyatspi
from gi.repository import Atspi, GLib

PRAVOLIN, CLI = sys.argv[1], sys.argv[2]
passed = failed = 0


def check(what, ok, detail=""):
    global passed, failed
    if ok:
        passed += 1
        print(f"PASS: {what}")
    else:
        failed += 1
        print(f"FAIL: {what}" + (f"\n      {detail}" if detail else ""))
    sys.stdout.flush()
    return ok


def pump():
    """Lets the bus's signals reach the cache of names and states."""
    context = GLib.MainContext.default()
    while context.pending():
        context.iteration(False)


def wait_for(find, seconds=20):
    """Polls find() until it answers something, or None after that long."""
    end = time.monotonic() + seconds
    while True:
        pump()
        found = find()
        if found or time.monotonic() > end:
            return found
        time.sleep(0.1)


def listen(seconds):
    """Lets the bus's signals in for that long."""
    wait_for(lambda: False, seconds)


def state(node, s):
    try:
        return node.getState().contains(s)
    except GLib.Error:
        return False


def children(node):
    try:
        return [node.getChildAtIndex(i) for i in range(node.childCount)]
    except GLib.Error:
        return []


def descendants(node):
    for child in children(node):
        if child is None:
            continue
        yield child
        yield from descendants(child)


def actions(node):
    try:
        action = node.queryAction()
    except NotImplementedError:
        return []
    return [action.getName(i).lower() for i in range(action.nActions)]


def press(node):
    action = node.queryAction()
    names = [action.getName(i).lower() for i in range(action.nActions)]
    for wanted in ("press", "click"):
        if wanted in names:
            return action.doAction(names.index(wanted))
    raise AssertionError(f"{node.name!r} has no press action: {names}")


def application(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for app in children(desktop):
        try:
            if app is not None and app.get_process_id() == pid:
                return app
        except GLib.Error:
            pass
    return None


def refreshed(app):
    Atspi.Accessible.clear_cache(app)
    return app


def showing_window(app, name):
    for w in children(refreshed(app)):
        if w is not None and w.name == name and state(w, pyatspi.STATE_SHOWING):
            return w
    return None


def window(app, name):
    """The showing window of that name, waited for."""
    return wait_for(lambda: showing_window(app, name))


def control(root, role, name, showing=True, where=None):
    def find():
        Atspi.Accessible.clear_cache(root)
        for n in descendants(root):
            if n.getRole() == role and n.name == name and (not showing or state(n, pyatspi.STATE_SHOWING)):
                if where is None or where(n):
                    return n
        return None
    return wait_for(find)


CLICKABLE = {pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_TOGGLE_BUTTON, pyatspi.ROLE_CHECK_BOX, pyatspi.ROLE_RADIO_BUTTON,
             pyatspi.ROLE_MENU_ITEM, pyatspi.ROLE_PAGE_TAB}
BOXES = {pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY, pyatspi.ROLE_PASSWORD_TEXT, pyatspi.ROLE_COMBO_BOX,
         pyatspi.ROLE_SPIN_BUTTON, pyatspi.ROLE_LIST, pyatspi.ROLE_LIST_BOX, pyatspi.ROLE_TABLE, pyatspi.ROLE_TREE_TABLE}


def spoken_name(n):
    """The name, or for a list (named on Linux by the line it shows) its label."""
    if n.getRole() == pyatspi.ROLE_COMBO_BOX:
        for r in n.getRelationSet():
            if r.getRelationType() == pyatspi.RELATION_LABELLED_BY and r.getNTargets() > 0:
                return r.getTarget(0).name
        return ""
    return n.name or ""


def walk(win, label):
    """Every control of a window: named, and a button where it clicks."""
    Atspi.Accessible.clear_cache(win)
    faults, buttons, boxes = [], 0, 0
    for n in descendants(win):
        role, name = n.getRole(), (n.name or "").strip()
        if role in CLICKABLE:
            buttons += 1
            if not name:
                faults.append(f"{n.getRoleName()} sem nome")
            # A disabled button has no action, as it has no click.
            if role == pyatspi.ROLE_PUSH_BUTTON and state(n, pyatspi.STATE_ENABLED) and not ({"press", "click"} & set(actions(n))):
                faults.append(f"botão {name!r} sem ação de pressionar")
        elif role in BOXES:
            boxes += 1
            if not spoken_name(n).strip() and n.parent is not None and n.parent.getRole() not in BOXES:
                faults.append(f"{n.getRoleName()} sem nome")
        elif {"press", "click"} & set(actions(n)):
            faults.append(f"{n.getRoleName()} {name!r} reage ao clique sem ser um botão")
    check(f"{label}: every button and box named, every clickable a button "
          f"({buttons} buttons, {boxes} boxes)", not faults and buttons > 0, "; ".join(faults))


# The panels' buttons and what closes the windows they open. MANUAL DO
# SISTEMA opens the browser, not a window of the program.
PANELS = {"RECIBOS": ["EMITIR RECIBOS", "RECIBOS MENSAIS"],
          "CADASTROS": ["CADASTROS", "EMITENTE", "IMPORTAR CLIENTES"],
          "RECURSOS": ["TROCAR SENHA", "BACKUP"],
          "RELATÓRIOS": ["TODOS OS RECIBOS", "RECIBOS PAGAMENTO", "RECIBOS RECEBIMENTO", "RESUMO DO ANO"]}
CLOSERS = ("Fechar", "Cancelar", "OK", "Não")


def in_menu(n):
    """Whether a button is one of the menu's: RECURSOS stands among them."""
    return any(c is not None and c.getRole() == pyatspi.ROLE_PUSH_BUTTON and c.name == "RECURSOS"
               for c in children(n.parent))


def showing_windows(app):
    return [w for w in children(refreshed(app)) if w is not None and state(w, pyatspi.STATE_SHOWING)]


def every_window_of_the_panels(app, main):
    """Opens each window of the panels by AT-SPI actions, walks it, closes it."""
    for menu_name, buttons in PANELS.items():
        menu = control(main, pyatspi.ROLE_PUSH_BUTTON, menu_name, where=in_menu)
        if not check(f"the menu {menu_name} is a push button", menu is not None):
            continue
        press(menu)
        for name in buttons:
            button = control(main, pyatspi.ROLE_PUSH_BUTTON, name, where=lambda n: not in_menu(n))
            if not check(f"{menu_name} shows {name}, a push button", button is not None):
                continue
            before = {w.name for w in showing_windows(app)}
            press(button)
            opened = wait_for(lambda: [w for w in showing_windows(app) if w.name not in before], 15)
            if not check(f"{name} opens a window, named ({[w.name for w in opened or []]})",
                         bool(opened) and all(w.name for w in opened)):
                continue
            # A notice may come first: each window walked and closed, the newest first.
            for _ in range(4):
                opened = [w for w in showing_windows(app) if w.name not in before]
                if not opened:
                    break
                top = opened[-1]
                walk(top, f"{name} → {top.name}")
                closer = next((c for c in descendants(top) if c.getRole() == pyatspi.ROLE_PUSH_BUTTON
                               and c.name in CLOSERS and state(c, pyatspi.STATE_SHOWING)), None)
                if not check(f"{top.name} has a button that closes it", closer is not None):
                    return
                press(closer)
                wait_for(lambda: top.name not in {w.name for w in showing_windows(app)}, 10)
            check(f"the windows {name} opened are closed again",
                  not [w for w in showing_windows(app) if w.name not in before])


def main():
    home = tempfile.mkdtemp()
    os.makedirs(f"{home}/.config/pravolin")
    with open(f"{home}/.config/pravolin/Arquivo.ini", "w") as ini:
        ini.write("[Backup]\nAutomatico=0\nLembreteDias=0\n")
    env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=f"{home}/.config", LANG="pt_BR.UTF-8",
               QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1")
    subprocess.run([CLI, "criar-banco"], env=env, check=True, stdout=subprocess.DEVNULL)
    program = subprocess.Popen([PRAVOLIN], env=env)
    try:
        run(program)
    finally:
        if program.poll() is None:
            program.kill()
        program.wait()
    # The client as the database holds it, read once the program has ended.
    exported = f"{home}/clientes.csv"
    subprocess.run([CLI, "exportar-clientes", exported], env=env, check=True, stdout=subprocess.DEVNULL)
    with open(exported, encoding="utf-8-sig") as f:
        rows = list(csv.DictReader(f, delimiter=";"))
    check("the client typed through AT-SPI is in the database, in capitals",
          any(r["Nome"] == "MARIA ACESSÍVEL" and r["Cidade"] == "RECIFE" for r in rows), repr(rows))


def run(program):
    app = wait_for(lambda: application(program.pid), 30)
    if not check("the program is on the accessibility bus", app is not None):
        return

    login = window(app, "PRAVOLIN - Acesso ao sistema")
    if not check("the login window is named", login is not None):
        return
    walk(login, "login")
    user = control(login, pyatspi.ROLE_TEXT, "Usuário") or control(login, pyatspi.ROLE_ENTRY, "Usuário")
    check("the user box is named Usuário", user is not None)
    check("the password box is a password text named Senha",
          control(login, pyatspi.ROLE_PASSWORD_TEXT, "Senha") is not None)
    acessar = control(login, pyatspi.ROLE_PUSH_BUTTON, "Acessar Sistema")
    if not check("Acessar Sistema is a push button", acessar is not None):
        return
    press(acessar)

    main = window(app, "PRAVOLIN - EMISSOR DE RECIBOS")
    if not check("pressing Acessar Sistema opens the main window, named", main is not None):
        return
    walk(main, "main window")
    every_window_of_the_panels(app, main)
    menu = control(main, pyatspi.ROLE_PUSH_BUTTON, "CADASTROS", where=in_menu)
    if not check("the menu's CADASTROS is a push button", menu is not None):
        return
    press(menu)
    picture = control(main, pyatspi.ROLE_PUSH_BUTTON, "CADASTROS", where=lambda n: not in_menu(n))
    if not check("pressing the menu shows the CADASTROS picture button", picture is not None):
        return
    press(picture)

    register = window(app, "CADASTRO DE CLIENTES E FORNECEDORES")
    if not check("the client register opens, named by its header", register is not None):
        return
    walk(register, "client register")
    press(control(register, pyatspi.ROLE_PUSH_BUTTON, "Novo Cadastro"))
    name_box = control(register, pyatspi.ROLE_TEXT, "Nome/Razão Social",
                       where=lambda n: state(n, pyatspi.STATE_ENABLED))
    if not check("Novo Cadastro enables the name box", name_box is not None):
        return
    check("and the name box reports the focus",
          wait_for(lambda: (Atspi.Accessible.clear_cache(name_box), state(name_box, pyatspi.STATE_FOCUSED))[1], 5))
    # The focus moves with Tab, and each control that takes it says so on the bus.
    heard = []
    def on_focus(event):
        if event.detail1:
            heard.append((event.source.getRole(), spoken_name(event.source)))
    pyatspi.Registry.registerEventListener(on_focus, "object:state-changed:focused")
    for _ in range(3):
        pyatspi.Registry.generateKeyboardEvent(0xFF09, None, pyatspi.KEY_SYM)  # Tab
        listen(0.5)
    pyatspi.Registry.deregisterEventListener(on_focus, "object:state-changed:focused")
    check("Tab moves the focus, announced on the bus: the list, then the CPF box, then the e-mail box",
          [n for _, n in heard] == ["Física / Jurídica", "CPF", "email"], repr(heard))
    for label, text in (("Nome/Razão Social", "maria acessível"), ("Cidade", "Recife")):
        box = control(register, pyatspi.ROLE_TEXT, label, where=lambda n: state(n, pyatspi.STATE_ENABLED))
        box.queryEditableText().insertText(0, text, len(text.encode()))
        check(f"{label} takes the text through its editable-text interface",
              wait_for(lambda: box.queryText().getText(0, -1).upper() == text.upper(), 5),
              box.queryText().getText(0, -1))
    press(control(register, pyatspi.ROLE_PUSH_BUTTON, "Salvar Cadastro"))

    notice = window(app, "Cadastro Salvo")
    if check("saving brings the notice Cadastro Salvo, an alert",
             notice is not None and notice.getRole() == pyatspi.ROLE_ALERT,
             notice.getRoleName() if notice else ""):
        walk(notice, "notice")
        press(control(notice, pyatspi.ROLE_PUSH_BUTTON, "OK"))
        check("its OK closes it", wait_for(lambda: not state(refreshed(notice), pyatspi.STATE_SHOWING), 10))

    # The register's "Fechar", then the main window's, which ends the program.
    press(control(register, pyatspi.ROLE_PUSH_BUTTON, "Fechar"))
    check("the register's Fechar closes it", wait_for(lambda: not showing_window(app, "CADASTRO DE CLIENTES E FORNECEDORES"), 10))
    press(control(main, pyatspi.ROLE_PUSH_BUTTON, "Fechar"))
    try:
        code = program.wait(60)
    except subprocess.TimeoutExpired:
        code = None
    check(f"the main window's Fechar ends the program normally (got {code})", code == 0)


if __name__ == "__main__":
    try:
        main()
    except Exception as e:  # a failure of the walk itself is the test's failure
        import traceback
        traceback.print_exc()
        check("the walk ran to its end", False, repr(e))
    print(f"{passed} passed, {failed} failed")
    sys.exit(0 if failed == 0 and passed > 0 else 1)
