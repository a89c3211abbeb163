"""What a screen reader finds of the running program through AT-SPI.

Run by atspi-smoke.sh with the system's interpreter (pyatspi is a Debian package), on a
display where the program runs with MoveUp=Up and its window has the keys, at the scale
factor given as the argument (1 when none), on no window manager. Checks that the window is a
frame "Form1" holding the button "Close" and the feedback text, that each key press changes
that text (its name and its text) and announces it, that the window and the text lie where
they are on the screen, in the screen's pixels, and finally presses "Close" through its
action. Exit 0 when every check passed, 1 otherwise, 77 when AT-SPI
is not usable here.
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

SCALE = int(sys.argv[1]) if len(sys.argv) > 1 else 1
APP_NAME = "keymap-demo"
MOVE_UP = "Move Up Key Pressed"
OTHER = "( unimplemented key )"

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
            if app is not None and app.name == APP_NAME and app.childCount > 0:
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
check('the window is named "Form1"', frame.name == "Form1", repr(frame.name))
button = find(frame, lambda o: o.getRoleName() == "push button" and o.name == "Close")
check('it holds the button "Close"', button is not None)
feedback = find(frame, lambda o: o.getRoleName() == "notification")
if not check("it holds the feedback text, as a notification", feedback is not None):
    sys.exit(1)
check("the feedback is empty before a key", text_of(feedback) == "" and feedback.name == "",
      "%r / %r" % (feedback.name, text_of(feedback)))

events = []


def on_event(event):
    try:
        if event.source.getRoleName() != "notification":
            return
    except Exception:  # the source may be gone already
        return
    data = event.any_data if isinstance(event.any_data, str) else None
    events.append((str(event.type), event.detail1, data))


KINDS = ["object:property-change:accessible-name", "object:text-changed", "object:state-changed:showing"]
pyatspi.Registry.registerEventListener(on_event, *KINDS)


def count(kind):
    return sum(1 for event in events if event[0] == kind)


# Qt learns of a new listener through the registry; until it has, it sends nothing. Press a
# key that shows the other text until the first announcement arrives.
deadline = time.monotonic() + 15
while count("object:state-changed:showing") == 0 and time.monotonic() < deadline:
    key("x")
    pump_until(lambda: count("object:state-changed:showing") > 0, 0.5)
if not check("announcements reach a listener", count("object:state-changed:showing") > 0):
    sys.exit(1)
pump(0.3)

for name, expected in [("Up", MOVE_UP), ("Up", MOVE_UP), ("x", OTHER)]:
    del events[:]
    key(name)
    pump_until(lambda: count("object:state-changed:showing") >= 1
               and count("object:text-changed:insert") >= 1, 10)
    pump(0.3)  # anything more this key would wrongly send
    what = "%s (showing %r)" % (name, expected)
    check("%s: the feedback's name" % what, feedback.name == expected, repr(feedback.name))
    check("%s: the feedback's text" % what, text_of(feedback) == expected, repr(text_of(feedback)))
    check("%s: announced once, as a notification showing" % what,
          [e[1] for e in events if e[0] == "object:state-changed:showing"] == [1], events)
    check("%s: one name change" % what, count("object:property-change:accessible-name") == 1, events)
    inserts = [e[2] for e in events if e[0] == "object:text-changed:insert"]
    check("%s: the text inserted is the new text" % what, inserts == [expected], inserts)

pyatspi.Registry.deregisterEventListener(on_event, *KINDS)


def extents(accessible):
    try:
        component = accessible.queryComponent()
    except NotImplementedError:
        return None
    box = component.getExtents(pyatspi.DESKTOP_COORDS)
    return (box.x, box.y, box.width, box.height)


# The form's outer 429x224 at (192,107), the text at (32,32) of it, in Qt's pixels; the screen
# has SCALE times as many.
window_box = extents(frame)
check("the window lies at (192,107), 429x224, times %d" % SCALE,
      window_box == (192 * SCALE, 107 * SCALE, 429 * SCALE, 224 * SCALE), window_box)
# Qt offers the place of an accessible only while it has a size: the text's, once it shows
# one. What the bus told of it while it was empty is forgotten.
feedback.clear_cache()
text_box = extents(feedback)
check("the feedback lies at (32,32) of the window, times %d" % SCALE,
      text_box[:2] == (224 * SCALE, 139 * SCALE), text_box)
check("the feedback lies inside the window", text_box[2] > 0 and text_box[3] > 0
      and text_box[0] + text_box[2] <= window_box[0] + window_box[2]
      and text_box[1] + text_box[3] <= window_box[1] + window_box[3], (text_box, window_box))

actions = button.queryAction() if button is not None else None
names = [actions.getName(i) for i in range(actions.nActions)] if actions else []
if check('the button "Close" can be pressed', "Press" in names, names):
    check("pressing it is accepted", bool(actions.doAction(names.index("Press"))))

print("%d checks failed" % len(failures) if failures else "every check passed")
sys.exit(1 if failures else 0)
