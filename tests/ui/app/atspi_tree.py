#!/usr/bin/python3
"""Prints what a screen reader sees of the running korvanel window over
AT-SPI, and optionally acts on a control, for the accessibility test.

  atspi_tree.py dump             every showing control: role, name, value, states, actions
  atspi_tree.py check            fails (exit 1) on a showing control a user acts on that has no name
  atspi_tree.py press ROLE NAME  does the first action of the showing control with that role and name

Exit 2 when the program is not on the accessibility bus."""
import sys
import time

import pyatspi


def find_app(timeout=15.0):
    end = time.time() + timeout
    while time.time() < end:
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is not None and app.name in ("korvanel", "Korvanel Mouse Center"):
                return app
        time.sleep(0.2)
    return None


def walk(node, depth=0):
    yield node, depth
    for i in range(min(node.childCount, 500)):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield from walk(child, depth + 1)


def describe(node):
    states = node.getState()
    showing = states.contains(pyatspi.STATE_SHOWING)
    actions = []
    try:
        act = node.queryAction()
        actions = [act.getName(i) for i in range(act.nActions)]
    except NotImplementedError:
        pass
    value = ""
    try:
        v = node.queryValue()
        value = "%g [%g..%g]" % (v.currentValue, v.minimumValue, v.maximumValue)
    except NotImplementedError:
        pass
    flags = [n for n, s in (("checked", pyatspi.STATE_CHECKED), ("disabled", None), ("focusable", pyatspi.STATE_FOCUSABLE),
                            ("selected", pyatspi.STATE_SELECTED)) if s is not None and states.contains(s)]
    if not states.contains(pyatspi.STATE_ENABLED):
        flags.append("disabled")
    return showing, node.getRoleName(), node.name, value, flags, actions


def main():
    app = find_app()
    if app is None:
        print("korvanel is not on the accessibility bus", file=sys.stderr)
        return 2
    if sys.argv[1] == "dump":
        for node, depth in walk(app):
            showing, role, name, value, flags, actions = describe(node)
            if not showing and depth > 1:
                continue
            print("%s%s|%s|%s|%s|%s" % ("  " * depth, role, name, value, ",".join(flags), ",".join(actions)))
        return 0
    if sys.argv[1] == "check":
        actionable = {"push button", "check box", "radio button", "slider", "combo box", "page tab",
                      "list item", "text", "toggle button", "spin button", "menu item"}
        checked = unnamed = 0
        for node, depth in walk(app):
            showing, role, name, _, _, _ = describe(node)
            if not showing or role not in actionable:
                continue
            checked += 1
            if not name.strip():
                unnamed += 1
                print("no name: %s at depth %d under %s" % (role, depth, node.parent.getRoleName() if node.parent else "-"))
        print("%d showing controls, %d without a name" % (checked, unnamed))
        return 1 if unnamed or checked == 0 else 0
    if sys.argv[1] == "press":
        role, name = sys.argv[2], sys.argv[3]
        for node, _ in walk(app):
            showing, r, n, _, _, actions = describe(node)
            if showing and r == role and n == name and actions:
                node.queryAction().doAction(0)
                return 0
        print("no showing %s named %s" % (role, name), file=sys.stderr)
        return 1
    return 2


if __name__ == "__main__":
    sys.exit(main())
