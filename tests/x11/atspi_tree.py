#!/usr/bin/env python3
"""Reads the program's windows as a screen reader does, through AT-SPI, and
checks them against a table of (window, role, name) rows.

Usage: atspi_tree.py <program>   (on an X display, inside a D-Bus session)

The windows are opened through AT-SPI's own actions: "Vytvoriť autorun"
opens the wizard, its question mark the help window, the help window's title
the about box. Prints every window's tree; exits non-zero at the first row
not found or the first window that is not there in time.
"""
import os
import subprocess
import sys
import time

import pyatspi


# (window title, role, name[, description]); a window row has its own title
# as the name.
ROWS = [
    ("Vendaro2", "frame", "Vendaro2"),
    ("Vendaro2", "push button", "Vytvoriť autorun"),
    ("Vytvoriť nový autorun", "dialog", "Vytvoriť nový autorun"),
    ("Vytvoriť nový autorun", "push button", "Ďalej"),
    ("Vytvoriť nový autorun", "push button", "Dokončiť"),
    ("Vytvoriť nový autorun", "push button", "Pomoc"),
    ("Vytvoriť nový autorun", "radio button", "Spustiť program"),
    ("Vytvoriť nový autorun", "text", "Ikonka média:", "napr. ikonka.ico"),
    ("Vytvoriť nový autorun", "text", "Názov akcie:", "napr. Spustiť môj program"),
    ("Vendaro2  HELP", "dialog", "Vendaro2  HELP"),
    ("Vendaro2  HELP", "link", "Vendaro 2"),
    ("O programe", "dialog", "O programe"),
]
# Names no window may show (decorative pictures).
ABSENT = ["Pozadie"]

faults = []


def fail(reason):
    """Ends the run, saying what was found wrong so far and why it stops."""
    for fault in faults:
        print("FAULT: " + fault)
    sys.exit(reason)


def walk(node, depth=0, out=None):
    out = [] if out is None else out
    try:
        role = node.getRoleName()
        name = node.name or ""
        description = node.description or ""
        actions = []
        try:
            action = node.queryAction()
            actions = [action.getName(i) for i in range(action.nActions)]
        except NotImplementedError:
            pass
    except Exception as failure:  # a node gone while read
        print("  " * depth + f"(unreadable: {failure})")
        return out
    out.append((node, role, name, description, actions))
    print("  " * depth + f"{role} | {name} | {description} | {','.join(actions)}")
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            walk(child, depth + 1, out)
    return out


def find_app(pid, deadline):
    while time.time() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            try:
                if app is not None and app.get_process_id() == pid:
                    return app
            except Exception:
                pass
        time.sleep(0.2)
    fail("the program does not appear on the accessibility bus")


def find_window(app, title, deadline):
    while time.time() < deadline:
        for i in range(app.childCount):
            window = app.getChildAtIndex(i)
            if window is not None and window.name == title and \
                    window.getState().contains(pyatspi.STATE_SHOWING):
                return window
        time.sleep(0.2)
    fail(f"no window '{title}' within the time")


def press(nodes, role, name):
    for node, r, n, _, actions in nodes:
        if r == role and n == name and actions:
            node.queryAction().doAction(0)
            return
    fail(f"nothing to press: {role} '{name}'")


def check(title, nodes):
    found_faults = []
    for row in ROWS:
        if row[0] != title:
            continue
        role, name = row[1], row[2]
        description = row[3] if len(row) > 3 else None
        found = [n for n in nodes if n[1] == role and n[2] == name and
                 (description is None or n[3] == description)]
        if not found:
            found_faults.append(f"{title}: no {role} '{name}'" +
                          (f" described '{description}'" if description else ""))
        if role == "link" and found and not any(n[4] for n in found):
            found_faults.append(f"{title}: link '{name}' has no action")
    for node in nodes:
        if node[2] in ABSENT:
            found_faults.append(f"{title}: '{node[2]}' is in the tree")
        if node[1] == "link" and node[2] == "":
            found_faults.append(f"{title}: a link without a name")
    return found_faults


def main():
    program = sys.argv[1]
    env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb")
    env.pop("QT_QPA_PLATFORMTHEME", None)
    child = subprocess.Popen([program], env=env)
    try:
        deadline = time.time() + 60
        app = find_app(child.pid, deadline)
        print(f"application | {app.name}")
        main_window = find_window(app, "Vendaro2", deadline)
        nodes = walk(main_window)
        faults.extend(check("Vendaro2", nodes))
        press(nodes, "push button", "Vytvoriť autorun")

        wizard = find_window(app, "Vytvoriť nový autorun", deadline)
        nodes = walk(wizard)
        faults.extend(check("Vytvoriť nový autorun", nodes))
        press(nodes, "push button", "Pomoc")

        help_window = find_window(app, "Vendaro2  HELP", deadline)
        nodes = walk(help_window)
        faults.extend(check("Vendaro2  HELP", nodes))
        links = [n for n in nodes if n[1] == "link"]
        print(f"links in the help window: {[n[2] for n in links]}")
        if len(links) < 3:
            faults.append("Vendaro2  HELP: fewer than three links (title and two addresses)")
        press(nodes, "link", "Vendaro 2")

        about = find_window(app, "O programe", deadline)
        nodes = walk(about)
        faults.extend(check("O programe", nodes))
        if not [n for n in nodes if n[1] == "link" and n[4]]:
            faults.append("O programe: no link with an action")
    finally:
        child.kill()
        child.wait()
    for fault in faults:
        print("FAULT: " + fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
