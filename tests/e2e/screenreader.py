"""What a screen reader hears of the real program: read from another process through the
accessibility bus, as Orca reads it, while the keyboard drives the program. a11ybus.sh gives
it the bus; screenreader.sh runs it."""

import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time

import gi

gi.require_version("Atspi", "2.0")
import pyatspi  # noqa: E402
from gi.repository import GLib  # noqa: E402

EVENTS = [
    "object:state-changed:focused",
    "object:state-changed:showing",
    "object:text-selection-changed",
]


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


def write_bmp(path, width=40, height=40):
    """A 24-bit bitmap, large enough to click on."""
    row = (width * 3 + 3) & ~3
    pixels = b"".join(bytes([x * 6 % 256, y * 6 % 256, 128]) * 1 for y in range(height)
                      for x in range(width))
    rows = b"".join(pixels[y * width * 3:(y + 1) * width * 3].ljust(row, b"\0")
                    for y in range(height))
    header = struct.pack("<2sIHHI", b"BM", 54 + len(rows), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(rows), 0, 0, 0, 0)
    with open(path, "wb") as out:
        out.write(header + info + rows)


class Heard:
    """The events a screen reader receives, as (type, source, detail1, (role, name))."""

    def __init__(self):
        self.events = []
        self.context = GLib.MainContext.default()
        pyatspi.Registry.registerEventListener(self._on_event, *EVENTS)

    def _on_event(self, event):
        # What a notice says is read as it comes: the panel soon says something else.
        try:
            said = (event.source.getRole(), event.source.name)
        except Exception:
            said = (None, None)
        self.events.append((event.type, event.source, event.detail1, said))

    def spin(self, seconds):
        end = time.time() + seconds
        while time.time() < end:
            while self.context.pending():
                self.context.iteration(False)
            time.sleep(0.01)

    def settle(self):
        """Waits until no event has come for half a second."""
        count = -1
        for _ in range(40):
            if count == len(self.events):
                return
            count = len(self.events)
            self.spin(0.5)

    def clear(self):
        self.spin(0.2)
        self.events.clear()

    def focused(self):
        """The last object that gained the focus, or None."""
        gained = [source for kind, source, detail, _ in self.events
                  if kind == "object:state-changed:focused" and detail == 1]
        return gained[-1] if gained else None

    def shown(self, role):
        """The names of the objects of role that came into view, in order."""
        return [said[1] for kind, _, detail, said in self.events
                if kind == "object:state-changed:showing" and detail == 1 and said[0] == role]


def describe(obj):
    if obj is None:
        return "nothing"
    try:
        return "%s '%s'" % (obj.getRoleName(), obj.name)
    except Exception:
        return "a gone object"


def label_or_name(obj):
    """What a reader says an object is called: its labels, else its name."""
    for relation in obj.getRelationSet():
        if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
            return " ".join(relation.getTarget(i).name for i in range(relation.getNTargets()))
    return obj.name


def combo_value(obj):
    """A combo box's value as Orca finds it: the one selected entry of the box or of its list,
    else the text it shows; its name is not its value."""
    for holder in [obj] + [obj[i] for i in range(obj.childCount)]:
        try:
            selection = holder.querySelection()
        except NotImplementedError:
            continue
        if selection.nSelectedChildren == 1:
            return selection.getSelectedChild(0).name
    try:
        text = obj.queryText()
    except NotImplementedError:
        return None
    return text.getText(0, text.characterCount)


def descendants(obj, role):
    found = []
    for child in obj:
        if child is None:
            continue
        if child.getRole() == role:
            found.append(child)
        found.extend(descendants(child, role))
    return found


class Program:
    def __init__(self, heard, program, folder):
        self.heard = heard
        self.process = subprocess.Popen([program], cwd=folder, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        self.main = self.wait_window("Vistaro")
        self.app = self.wait_app()

    def wait_window(self, title):
        for _ in range(100):
            found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name",
                                    "^%s$" % title], capture_output=True, text=True).stdout
            if found.strip():
                return found.split()[0]
            self.heard.spin(0.1)
        fail("no window titled '%s'" % title)

    def wait_gone(self, title):
        for _ in range(100):
            if subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^%s$" % title],
                              capture_output=True).returncode != 0:
                return
            self.heard.spin(0.1)
        fail("window '%s' is still open" % title)

    def wait_app(self):
        for _ in range(100):
            for app in pyatspi.Registry.getDesktop(0):
                if app is not None and app.name == "Vistaro":
                    return app
            self.heard.spin(0.1)
        fail("the program is not on the accessibility bus")

    def window(self, title):
        for window in self.app:
            if window is not None and window.name == title:
                return window
        fail("no window '%s' on the bus" % title)

    def keys(self, window, *keys):
        subprocess.run(["xdotool", "windowfocus", "--sync", window, "key", "--delay", "100",
                        *keys], check=True)
        self.heard.settle()

    def clipboard(self):
        return subprocess.run(["xclip", "-o", "-selection", "clipboard"], capture_output=True,
                              text=True).stdout


def expect_focus(heard, name, when):
    focused = heard.focused()
    if focused is None or focused.getRole() != pyatspi.ROLE_LIST_ITEM or focused.name != name:
        fail("%s the reader was told of %s, expected list item '%s'"
             % (when, describe(focused), name))
    if not focused.getState().contains(pyatspi.STATE_FOCUSED):
        fail("%s list item '%s' does not say it has the focus" % (when, name))


def expect_focused(heard, role, name, when):
    focused = heard.focused()
    if focused is None or focused.getRole() != role or focused.name != name:
        fail("%s the reader was told of %s, expected %s '%s'"
             % (when, describe(focused), pyatspi.Atspi.role_get_name(role), name))


def unselected_on_focus(heard):
    """The names of the objects whose text selection changed while the reader was on them:
    what Orca answers with "Text unselected"."""
    focus, changed = None, []
    for kind, _, detail, said in heard.events:
        if kind == "object:state-changed:focused" and detail == 1:
            focus = said[1]
        elif kind == "object:text-selection-changed" and said[1] == focus:
            changed.append(focus)
    return changed


def expect_notice(heard, text, when):
    shown = heard.shown(pyatspi.ROLE_NOTIFICATION)
    if text not in shown:
        fail("%s the reader was shown notices %s, expected '%s'" % (when, shown, text))


def main():
    heard = Heard()
    work = tempfile.mkdtemp()
    try:
        folder = os.path.join(work, "pics")
        os.mkdir(folder)
        for i in range(27):
            write_bmp(os.path.join(folder, "p%03d.bmp" % i))
        # The program beside a settings file that names an editor that does not exist.
        program = os.path.join(work, "vistaro")
        shutil.copy(os.environ["VISTARO"], program)
        with open(program + ".Ini", "w") as ini:
            ini.write("[Editor]\nName=no-such-editor-vistaro\n")
        run(Program(heard, program, folder), heard, folder)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print("screenreader: passed")


def run(vistaro, heard, folder):
    main = vistaro.main

    # The load dialog's two boxes are named for what they choose, and say what they hold.
    vistaro.keys(main, "F3")
    dialog = vistaro.window("Select Load Path")
    boxes = descendants(dialog, pyatspi.ROLE_COMBO_BOX)
    said = sorted((label_or_name(box), combo_value(box)) for box in boxes)
    if said != [("Drive", "/"), ("File type", "Bitmaps")]:
        fail("the load dialog's boxes are %s" % said)
    # The folder list names the folder it is at as it gets the focus.
    heard.clear()
    load = vistaro.wait_window("Select Load Path")
    vistaro.keys(load, "Tab", "Tab", "Tab")
    expect_focused(heard, pyatspi.ROLE_LIST_ITEM, os.path.basename(folder),
                   "as the folder list got the focus")
    vistaro.keys(load, "Escape")
    vistaro.wait_gone("Select Load Path")

    # The end of a load reaches the reader as it appears.
    vistaro.keys(main, "F3")
    heard.clear()
    vistaro.keys(vistaro.wait_window("Select Load Path"), "Return")
    vistaro.wait_gone("Select Load Path")
    heard.settle()
    expect_notice(heard, " 27 [.bmp] Loaded", "at the end of the load")

    # Tab into the gallery: the framed picture is the focused item.
    heard.clear()
    vistaro.keys(main, "Tab")
    expect_focus(heard, "p000", "after Tab into the gallery")
    heard.clear()
    vistaro.keys(main, "Right")
    expect_focus(heard, "p001", "after Right")

    # The picture's menu says its first item as it opens.
    heard.clear()
    vistaro.keys(main, "Menu")
    expect_focused(heard, pyatspi.ROLE_MENU_ITEM, "Copy path", "as the picture's menu opened")
    vistaro.keys(main, "Escape")
    heard.settle()

    # Space copies, and the notice is heard.
    heard.clear()
    vistaro.keys(main, "space")
    if vistaro.clipboard() != os.path.join(folder, "p001.bmp"):
        fail("Space put '%s' on the clipboard" % vistaro.clipboard())
    expect_notice(heard, "Copied to clipboard", "after Space")

    # Back from a dialog, the framed picture has the focus again.
    vistaro.keys(main, "alt+v")
    view = vistaro.wait_window("Viewing Parameters")
    heard.clear()
    vistaro.keys(view, "Escape")
    vistaro.wait_gone("Viewing Parameters")
    heard.settle()
    expect_focus(heard, "p001", "back from the viewing parameters")

    # In manual mode, the viewing parameters' boxes say their names and values as the focus
    # moves over them, and no "Text unselected" comes with each move.
    vistaro.keys(main, "alt+v")
    view = vistaro.wait_window("Viewing Parameters")
    vistaro.keys(view, "Tab", "Tab", "Tab", "space", "Tab", "Tab", "Tab")
    heard.clear()
    for name, value in [("Height of Image", "40"), ("Width of Image", "40"),
                        ("Top Offset of Image from Cell", "15")]:
        vistaro.keys(view, "Tab")
        expect_focused(heard, pyatspi.ROLE_COMBO_BOX, name, "on the viewing parameters' box")
        if combo_value(heard.focused()) != value:
            fail("the box '%s' says its value is '%s'" % (name, combo_value(heard.focused())))
    if unselected_on_focus(heard):
        fail("text was unselected under the reader in %s" % unselected_on_focus(heard))
    vistaro.keys(view, "Escape")
    vistaro.wait_gone("Viewing Parameters")
    heard.settle()

    # Enter copies as a click does, then fails to start the editor: back from the error box,
    # the framed picture has the focus again.
    vistaro.keys(main, "Right")
    vistaro.keys(main, "Return")
    error = vistaro.wait_window("Error")
    if vistaro.clipboard() != os.path.join(folder, "p002.bmp"):
        fail("Enter put '%s' on the clipboard" % vistaro.clipboard())
    heard.clear()
    vistaro.keys(error, "Return")
    vistaro.wait_gone("Error")
    heard.settle()
    expect_focus(heard, "p002", "back from the error box")

    # The about box tells its title, version and copyright, and names its picture.
    vistaro.keys(main, "alt+h")
    subprocess.run(["xdotool", "key", "a"], check=True)
    about_window = vistaro.wait_window("About  Vistaro")
    heard.settle()
    about = vistaro.window("About  Vistaro")
    spoken = dialog_introduction(about)
    for text in ["Vistaro", "Version 1.00a", "© Copyright 1995 by"]:
        if text not in spoken:
            fail("the about box is introduced as '%s', without '%s'" % (spoken, text))
    pictures = descendants(about, pyatspi.ROLE_IMAGE)
    if not pictures or not all(picture.name for picture in pictures):
        fail("the about box's picture is %s" % [describe(p) for p in pictures])
    vistaro.keys(about_window, "Return")
    vistaro.wait_gone("About  Vistaro")

    vistaro.keys(main, "alt+x")
    try:
        vistaro.process.wait(10)
    except subprocess.TimeoutExpired:
        fail("the program did not end")


def dialog_introduction(dialog):
    """What a reader says as a dialog opens: its name, then the labels in view that no
    control claims, of three words or more and not already in its name (Orca's rule)."""
    said = [dialog.name]

    def walk(obj):
        for child in obj:
            if child is None:
                continue
            state = child.getState()
            if not state.contains(pyatspi.STATE_SHOWING):
                continue
            if (child.getRole() == pyatspi.ROLE_LABEL and not child.getRelationSet()
                    and len(child.name.split()) >= 3 and child.name not in dialog.name):
                said.append(child.name)
            walk(child)

    walk(dialog)
    return " ".join(said)


if __name__ == "__main__":
    main()
