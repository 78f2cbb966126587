#!/usr/bin/python3
"""What a screen reader finds of the workshop's windows on the accessibility bus.

Each read runs in a process of its own, started fresh: libatspi keeps what it learnt
of the program's objects and updates it only from events its main loop handles, so a
long-lived reader that does not spin that loop would answer from stale states. Every
call into the program is bounded (Atspi's D-Bus timeout), and the whole read by an
alarm that fails with what was seen so far.

  screen_reader.py wait-app NAME SECONDS     the program is on the bus
  screen_reader.py bar TITLE STUDENT         the Control Center as a reader meets it
  screen_reader.py question TITLE TEXT FOCUS [CHECKED [ENABLED...]]
                                             a question window: its title, the question
                                             as its description, the focused answer,
                                             the ticked one and which responses answer
  screen_reader.py listen FILE               records focus and window events, one a line
"""
import json
import re
import signal
import sys
import time

import pyatspi
from gi.repository import Atspi

# A call into the program that takes longer than this fails instead of waiting.
CALL_TIMEOUT_MS = 3000
READ_SECONDS = 20

seen = []


def note(line):
    seen.append(line)


def give_up(reason):
    print("screen_reader: " + reason, file=sys.stderr)
    if seen:
        print("what it saw:", file=sys.stderr)
        for line in seen:
            print("  " + line, file=sys.stderr)
    sys.exit(1)


def on_alarm(signum, frame):
    give_up("no answer within %d s" % READ_SECONDS)


def states(acc):
    return sorted(pyatspi.stateToString(s) for s in acc.getState().getStates())


def node(acc):
    return {
        "role": acc.getRoleName(),
        "name": acc.name or "",
        "description": acc.description or "",
        "states": states(acc),
    }


def describe(n):
    return "[%s] %r%s %s" % (n["role"], n["name"],
                             (" desc=%r" % n["description"]) if n["description"] else "",
                             ",".join(n["states"]))


def walk(acc, depth=0, out=None):
    """The window's objects in reading order, each noted as it is read."""
    out = [] if out is None else out
    n = node(acc)
    n["depth"] = depth
    note("  " * depth + describe(n))
    out.append(n)
    for i in range(acc.childCount):
        child = acc.getChildAtIndex(i)
        if child is not None:
            walk(child, depth + 1, out)
    return out


def applications():
    desktop = pyatspi.Registry.getDesktop(0)
    return [desktop.getChildAtIndex(i) for i in range(desktop.childCount)]


def find_window(title, seconds=10):
    """The shown top-level window whose name matches the pattern, waiting for it."""
    deadline = time.monotonic() + seconds
    pattern = re.compile(title)
    while True:
        names = []
        for app in applications():
            if app is None:
                continue
            for i in range(app.childCount):
                window = app.getChildAtIndex(i)
                if window is None:
                    continue
                names.append("%s: [%s] %r" % (app.name, window.getRoleName(), window.name))
                if pattern.search(window.name or "") and window.getState().contains(pyatspi.STATE_SHOWING):
                    return window
        if time.monotonic() > deadline:
            seen.extend(names)
            give_up("no shown window named /%s/ on the accessibility bus" % title)
        time.sleep(0.2)


def expect(condition, what):
    if not condition:
        give_up(what)


def one(nodes, role, name):
    found = [n for n in nodes if n["role"] == role and n["name"] == name]
    expect(len(found) == 1, "expected one %s named %r, found %d" % (role, name, len(found)))
    return found[0]


def shown(nodes):
    return [n for n in nodes if "showing" in n["states"]]


def focused(nodes):
    found = [n for n in nodes if "focused" in n["states"]]
    expect(len(found) == 1, "expected one focused object, found %s" % [describe(n) for n in found])
    return found[0]


def check_named(nodes):
    # Everything a student can move to says what it is.
    for n in shown(nodes):
        if "focusable" in n["states"]:
            expect(n["name"].strip(), "a focusable %s has no name" % n["role"])


def wait_app(name, seconds):
    deadline = time.monotonic() + float(seconds)
    while time.monotonic() < deadline:
        if any(app is not None and app.name == name for app in applications()):
            return
        time.sleep(0.2)
    seen.extend("application %r" % (app.name if app else None) for app in applications())
    give_up("%s did not appear on the accessibility bus within %s s" % (name, seconds))


def read_bar(title, student):
    window = find_window(title)
    nodes = walk(window)
    top = nodes[0]
    expect(top["name"].startswith("Corvantis Control Center"), "the bar is read as %r" % top["name"])
    # Its tools are push buttons named by what they do; the tutor's own wait hidden.
    menu = one(nodes, "push button", "Workshop Menu")
    start = one(nodes, "push button", "Start Tutor")
    for tool in (menu, start):
        expect({"focusable", "enabled", "showing"} <= set(tool["states"]), "%s is not usable: %s" % (tool["name"], tool["states"]))
    expect("focused" in menu["states"], "the bar does not start on its menu")
    for hidden in ("Mark As Done", "Mark As Skipped", "Stop Tutor"):
        expect("showing" not in one(nodes, "push button", hidden)["states"], hidden + " is shown before the tutor starts")
    # The value fields are read with their captions, and the text is their own.
    names = [n["name"] for n in shown(nodes) if n["role"] == "label"]
    expect(any(re.fullmatch(r"Student: " + re.escape(student), name) for name in names),
           "no label reads \"Student: %s\" among %s" % (student, names))
    expect(any(name.startswith("Syllabus: ") and len(name) > len("Syllabus: ") for name in names),
           "the syllabus is not read by its name among %s" % names)
    check_named(nodes)


def read_question(title, text, focus, checked=None, *answering):
    window = find_window(title)
    nodes = walk(window)
    top = nodes[0]
    expect(top["role"] == "dialog", "the question window is a %s" % top["role"])
    expect(top["description"] == text, "the window's description is %r, not the question" % top["description"])
    expect("active" in top["states"], "the question window is not the active one")
    one(nodes, "label", text)
    now = focused(nodes)
    expect(now["name"] == focus, "the focus is on %s, not %r" % (describe(now), focus))
    ticked = [n["name"] for n in shown(nodes) if n["role"] == "check box" and "checked" in n["states"]]
    expect(ticked == ([checked] if checked else []), "ticked: %s" % ticked)
    # Sure and Unsure answer only once there is an answer; Skip and Skip All always do.
    for response in ("Sure", "Unsure", "Skip", "Skip All"):
        usable = "enabled" in one(nodes, "push button", response)["states"]
        expect(usable == (response in answering or response.startswith("Skip")),
               "%s is %s" % (response, "enabled" if usable else "disabled"))
    # The right answer is not in reach, not even hidden, before the student answers.
    for n in nodes:
        expect("correct answer" not in n["name"].lower(), "the %s %r gives the answer away" % (n["role"], n["name"]))
    check_named(nodes)


def window_of(acc):
    """The name of the top-level window holding the object: the child of its application."""
    for _ in range(30):
        parent = acc.parent if acc is not None else None
        if parent is None:
            return ""
        if parent.getRole() == pyatspi.ROLE_APPLICATION:
            return acc.name or ""
        acc = parent
    return ""


def listen(path):
    out = open(path, "a", buffering=1)

    def on_event(event):
        try:
            source = event.source
            if event.type.startswith("object:state-changed:focused") and event.detail1 != 1:
                return
            kind = "activate" if event.type.startswith("window:activate") else "focus"
            out.write(json.dumps({"event": kind, "window": window_of(source), "role": source.getRoleName(),
                                  "name": source.name or ""}) + "\n")
        except Exception as error:  # an object gone before it was read
            out.write(json.dumps({"event": "error", "what": str(error)}) + "\n")

    pyatspi.Registry.registerEventListener(on_event, "object:state-changed:focused", "window:activate")
    out.write(json.dumps({"event": "listening"}) + "\n")
    pyatspi.Registry.start()


def main():
    Atspi.set_timeout(CALL_TIMEOUT_MS, 10000)
    command, args = sys.argv[1], sys.argv[2:]
    if command == "listen":
        listen(*args)
        return
    signal.signal(signal.SIGALRM, on_alarm)
    signal.alarm(READ_SECONDS)
    try:
        {"wait-app": wait_app, "bar": read_bar, "question": read_question}[command](*args)
    except Exception as error:  # a D-Bus timeout, an object gone: say what was seen
        give_up("%s: %s" % (type(error).__name__, error))
    for line in seen:
        print(line)


if __name__ == "__main__":
    main()
