"""What a screen reader finds of a running window of the project through AT-SPI.

Run by atspi-smoke.sh with the system's interpreter (pyatspi is a Debian package), on a
display where the program runs and its window has the keys, on no window manager. The first
argument names the program's window: "form" (keymap-demo with MoveUp=Up) or "learn"
(keymap-learn); the second the scale factor it runs at (1 when none). Checks that the window
is a frame of its title holding its buttons and the feedback text, that each key press
changes that text (its name and its text) and announces it, that the window and the text lie
where they are on the screen, in the screen's pixels, and finally presses "Close" through its
action. Exit 0 when every check passed, 1 otherwise, 77 when AT-SPI is not usable here.
"""
import subprocess
import sys
import time

try:
    import pyatspi
    from gi.repository import GLib
except ImportError as error:
    print("skipped: %s" % error)
    sys.exit(77)

MOVE_UP = "Move Up Key Pressed"
OTHER = "( unimplemented key )"
FOCUS_NOTE = "it can never fire: Tab and Shift+Tab never reach the program: focus navigation takes them"

# What each window is to a screen reader. "keys": the keys pressed in turn (as xdotool names
# them), each with the texts shown, one for each key press it makes (a modifier is a key press
# of its own to keymap-learn), and the labels the window then holds (None: not checked).
# "disabled": buttons unavailable before the first key and available after the keys. "size"
# and "place": the window's outer size and its place on the screen (None: wherever it is put),
# in Qt's pixels; the feedback text lies at (32,32) of it.
WINDOWS = {
    "form": {
        "application": "keymap-demo",
        "frame": "Form1",
        "buttons": ["Close"],
        "disabled": [],
        "before": "",
        "size": (429, 224),
        "place": (192, 107),
        "keys": [("Up", [MOVE_UP], None), ("Up", [MOVE_UP], None), ("x", [OTHER], None)],
    },
    "learn": {
        "application": "keymap-learn",
        "frame": "Learn a key",
        "buttons": ["Copy the MoveUp line", "Close"],
        "disabled": ["Copy the MoveUp line"],
        "before": "Press a key to see what to write for it.",
        "size": (560, 240),
        "place": None,
        "keys": [
            ("ctrl+u", ["0x4011  Ctrl+Ctrl", "0x4055  Ctrl+U"], ["MoveUp=Ctrl+U", "Close=Ctrl+U"]),
            ("F5", ["0x0074  F5"], ["MoveUp=F5", "Close=F5"]),
            ("Tab", ["0x0009  Tab\n" + FOCUS_NOTE], ["MoveUp=Tab", "Close=Tab"]),
            ("F5", ["0x0074  F5"], ["MoveUp=F5", "Close=F5"]),
        ],
    },
}

if len(sys.argv) not in (2, 3) or sys.argv[1] not in WINDOWS:
    print("usage: atspi-check.py %s [SCALE]" % "|".join(WINDOWS))
    sys.exit(1)
WINDOW = WINDOWS[sys.argv[1]]
SCALE = int(sys.argv[2]) if len(sys.argv) > 2 else 1

failures = []


def check(what, ok, seen=""):
    print("%s: %s%s" % (what, "ok" if ok else "FAILED", "" if ok or not seen else " (saw %s)" % seen))
    if not ok:
        failures.append(what)
    return ok


def pump(seconds):
    """Dispatches what the bus delivers for a while."""
    context = GLib.MainContext.default()
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        while context.pending():
            context.iteration(False)
        time.sleep(0.01)


def pump_until(condition, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        pump(0.05)
        if condition():
            return True
    return condition()


def text_of(accessible):
    try:
        return accessible.queryText().getText(0, -1)
    except NotImplementedError:
        return None


def find_application():
    def found():
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and app.name == WINDOW["application"] and app.childCount > 0:
                return app
        return None

    deadline = time.monotonic() + 15
    while time.monotonic() < deadline:
        app = found()
        if app is not None:
            return app
        time.sleep(0.1)
    return None


def find(root, predicate):
    return pyatspi.findDescendant(root, predicate, breadth_first=True)


def key(name):
    subprocess.run(["xdotool", "key", name], check=True, timeout=10)


try:
    app = find_application()
except GLib.Error as error:
    print("skipped: no accessibility bus: %s" % error)
    sys.exit(77)
if app is None:
    print("FAILED: the program never showed on the accessibility bus")
    sys.exit(1)

frame = app[0]
check("the window's role is frame", frame.getRoleName() == "frame", frame.getRoleName())
check("the window is named %r" % WINDOW["frame"], frame.name == WINDOW["frame"], repr(frame.name))
buttons = {}
for name in WINDOW["buttons"]:
    buttons[name] = find(frame, lambda o, name=name: o.getRoleName() == "push button" and o.name == name)
    check("it holds the button %r" % name, buttons[name] is not None)


def available(button):
    states = button.getState()
    return states.contains(pyatspi.STATE_SENSITIVE) and states.contains(pyatspi.STATE_ENABLED)


for name in WINDOW["disabled"]:
    if buttons[name] is not None:
        check("the button %r is unavailable before a key" % name, not available(buttons[name]))
feedback = find(frame, lambda o: o.getRoleName() == "notification")
if not check("it holds the feedback text, as a notification", feedback is not None):
    sys.exit(1)
before = WINDOW["before"]
check("the feedback before a key is %r" % before, text_of(feedback) == before and feedback.name == before,
      "%r / %r" % (feedback.name, text_of(feedback)))


def showing(accessible):
    return accessible.getState().contains(pyatspi.STATE_SHOWING)


# On the screen only with a text to show.
check("before a key the feedback is %son the screen" % ("" if before else "not "),
      showing(feedback) == bool(before))

events = []


def on_event(event):
    try:
        if event.source.getRoleName() != "notification":
            return
    except Exception:  # the source may be gone already
        return
    data = event.any_data if isinstance(event.any_data, str) else None
    events.append((str(event.type), event.detail1, data, event.detail2))


KINDS = ["object:property-change:accessible-name", "object:text-changed", "object:state-changed:showing"]
pyatspi.Registry.registerEventListener(on_event, *KINDS)


def count(kind):
    return sum(1 for event in events if event[0] == kind)


# Qt learns of a new listener through the registry; until it has, it sends nothing. Press a
# key that shows a text until the first announcement arrives.
deadline = time.monotonic() + 15
while count("object:state-changed:showing") == 0 and time.monotonic() < deadline:
    key("x")
    pump_until(lambda: count("object:state-changed:showing") > 0, 0.5)
if not check("announcements reach a listener", count("object:state-changed:showing") > 0):
    sys.exit(1)
pump(0.3)


def labels():
    found = pyatspi.findAllDescendants(frame, lambda o: o.getRoleName() == "label")
    return sorted(o.name for o in found if o.name)


previous = text_of(feedback)  # what the presses above left shown
for name, shown, lines in WINDOW["keys"]:
    expected = shown[-1]
    del events[:]
    key(name)
    pump_until(lambda: count("object:state-changed:showing") >= len(shown)
               and count("object:text-changed:insert") >= len(shown), 10)
    pump(0.3)  # anything more this key would wrongly send
    what = "%s (showing %r)" % (name, expected)
    check("%s: the feedback's name" % what, feedback.name == expected, repr(feedback.name))
    check("%s: the feedback's text" % what, text_of(feedback) == expected, repr(text_of(feedback)))
    check("%s: announced once a key press, as a notification showing" % what,
          [e[1] for e in events if e[0] == "object:state-changed:showing"] == [1] * len(shown), events)
    check("%s: one name change a key press" % what,
          count("object:property-change:accessible-name") == len(shown), events)
    # Each time the whole text goes and the whole new one comes, from the first character:
    # where it starts, how long it is, and what it says.
    inserts = [(e[1], e[3], e[2]) for e in events if e[0] == "object:text-changed:insert"]
    check("%s: the texts inserted are the new texts" % what,
          inserts == [(0, len(text), text) for text in shown], inserts)
    deletes = [(e[1], e[3], e[2]) for e in events if e[0] == "object:text-changed:delete"]
    check("%s: the texts deleted are the old texts" % what,
          deletes == [(0, len(text), text) for text in [previous] + shown[:-1]], deletes)
    check("%s: the feedback is on the screen" % what, showing(feedback))
    previous = expected
    if lines is not None:
        check("%s: the labels" % what, labels() == sorted(lines), labels())

pyatspi.Registry.deregisterEventListener(on_event, *KINDS)

for name in WINDOW["disabled"]:
    if buttons[name] is not None:
        check("the button %r is available after the keys" % name, available(buttons[name]))


def extents(accessible):
    try:
        component = accessible.queryComponent()
    except NotImplementedError:
        return None
    box = component.getExtents(pyatspi.DESKTOP_COORDS)
    return (box.x, box.y, box.width, box.height)


# The window's outer size and place, the text at (32,32) of it, in Qt's pixels; the screen
# has SCALE times as many.
window_box = extents(frame)
width, height = WINDOW["size"]
check("the window is %dx%d, times %d" % (width, height, SCALE),
      window_box is not None and window_box[2:] == (width * SCALE, height * SCALE), window_box)
if WINDOW["place"] is not None:
    left, top = WINDOW["place"]
    check("the window lies at (%d,%d), times %d" % (left, top, SCALE),
          window_box is not None and window_box[:2] == (left * SCALE, top * SCALE), window_box)
# Qt offers the place of an accessible only while it has a size: the text's, once it shows
# one. What the bus told of it while it was empty is forgotten.
feedback.clear_cache()
text_box = extents(feedback)
check("the feedback lies at (32,32) of the window, times %d" % SCALE,
      text_box is not None and window_box is not None
      and text_box[:2] == (window_box[0] + 32 * SCALE, window_box[1] + 32 * SCALE), text_box)
check("the feedback lies inside the window", text_box is not None and window_box is not None
      and text_box[2] > 0 and text_box[3] > 0
      and text_box[0] + text_box[2] <= window_box[0] + window_box[2]
      and text_box[1] + text_box[3] <= window_box[1] + window_box[3], (text_box, window_box))

button = buttons["Close"]
actions = button.queryAction() if button is not None else None
names = [actions.getName(i) for i in range(actions.nActions)] if actions else []
if check('the button "Close" can be pressed', "Press" in names, names):
    check("pressing it is accepted", bool(actions.doAction(names.index("Press"))))

print("%d checks failed" % len(failures) if failures else "every check passed")
sys.exit(1 if failures else 0)
