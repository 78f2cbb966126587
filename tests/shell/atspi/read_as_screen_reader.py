#!/usr/bin/env python3
"""Reads the Control Center and a pretest question over the accessibility bus, as a
screen reader does, and answers the question by keyboard alone.

Usage: read_as_screen_reader.py PROBE
PROBE is the program that shows both windows and prints the response it was given.
Runs under a private X display and session bus; fails on the first thing a screen
reader user would miss."""

import subprocess
import sys
import time

import pyatspi

QUESTION_TITLE = "Pretest (1 of 1)"
QUESTION_TEXT = "The SUM function adds the values of a range of cells."
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL: " + what, file=sys.stderr)
    return condition


def wait_for(find, what, seconds=20):
    deadline = time.time() + seconds
    while time.time() < deadline:
        try:
            found = find()
        except Exception:  # the tree changes under us while windows map
            found = None
        if found:
            return found
        time.sleep(0.2)
    raise SystemExit("FAIL: never found " + what)


def application(name):
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == name:
            return app
    return None


def descendant(root, predicate):
    return pyatspi.findDescendant(root, lambda node: node is not None and predicate(node))


def named(root, name, roles):
    return descendant(root, lambda node: node.name == name and node.getRoleName() in roles)


def has(node, state):
    return node.getState().contains(state)


def focused(root):
    return descendant(root, lambda node: has(node, pyatspi.STATE_FOCUSED))


def keys(*names):
    subprocess.run(["xdotool", "key", "--clearmodifiers", *names], check=True)
    time.sleep(0.5)


BUTTONS = ("push button", "toggle button")


def main():
    probe_path = sys.argv[1]
    probe = subprocess.Popen([probe_path], stdout=subprocess.PIPE, text=True)
    try:
        app = wait_for(lambda: application(probe_path.rsplit("/", 1)[-1]), "the program on the accessibility bus")

        # The Control Center: its buttons say what they do, its names say whose they are.
        for name in ("Workshop Menu", "Start Tutor"):
            check(wait_for(lambda: named(app, name, BUTTONS), "the Control Center's " + name) is not None,
                  "Control Center button " + name)
        for caption in ("Syllabus", "Student"):
            label = descendant(app, lambda node: node.name.startswith(caption + ":") and node.getRoleName() == "label")
            check(label is not None, "the Control Center names its " + caption.lower() + " field")

        # The question window: its title, the question as its description, the answers first.
        dialog = wait_for(lambda: descendant(app, lambda node: node.name == QUESTION_TITLE
                                              and node.getRoleName() in ("dialog", "frame", "window")),
                          "the question window")
        check(dialog.description == QUESTION_TEXT, "the question is the window's description: " + repr(dialog.description))
        subprocess.run(["xdotool", "search", "--sync", "--name", QUESTION_TITLE, "windowactivate", "--sync"], check=True,
                       stdout=subprocess.DEVNULL)
        first = wait_for(lambda: focused(dialog), "the focus in the question window")
        check(first.name == "True" and first.getRoleName() in BUTTONS,
              "the focus starts on the first answer, not on " + repr((first.name, first.getRoleName())))
        sure = named(dialog, "Sure", BUTTONS)
        check(sure is not None and not has(sure, pyatspi.STATE_SENSITIVE), "Sure waits for an answer")
        for name in ("False", "Unsure", "Skip", "Skip All"):
            check(named(dialog, name, BUTTONS) is not None, "a button named " + name)

        # Enter before an answer skips nothing; Space answers; Tab Tab reaches Sure; Enter sends.
        keys("Return")
        check(probe.poll() is None and named(app, QUESTION_TITLE, ("dialog", "frame", "window")) is not None,
              "Enter before an answer leaves the question open")
        keys("space")
        true_button = named(dialog, "True", BUTTONS)
        check(true_button is not None and (has(true_button, pyatspi.STATE_CHECKED) or has(true_button, pyatspi.STATE_PRESSED)),
              "Space chose True")
        check(sure is not None and has(sure, pyatspi.STATE_SENSITIVE), "Sure is offered once answered")
        keys("Tab", "Tab")
        now = focused(dialog)
        check(now is not None and now.name == "Sure", "Tab Tab reaches Sure, not " + repr(now.name if now else None))
        keys("Return")
        output, _ = probe.communicate(timeout=20)
        check(probe.returncode == 0, "the probe ended by the answer (exit %s)" % probe.returncode)
        check(output.strip() == "response=0 answer=1", "answered True and Sure by keyboard: " + repr(output.strip()))
    finally:
        if probe.poll() is None:
            probe.kill()
            probe.wait()
    if failures:
        raise SystemExit("%d things a screen reader user would miss" % len(failures))
    print("read and answered as a screen reader user")


if __name__ == "__main__":
    main()
