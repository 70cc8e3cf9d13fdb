"""A private desktop for driving the planner as a person does.

Starts Xvfb, a session bus with the accessibility bus, and openbox; starts the built planner with
its own HOME and XDG folders; sends real input through XTest (xdotool); reads what happened from
files on disk, from the screen's pixels and from the accessibility tree. Nothing here reaches into
the program's internals.
"""

import json
import os
import shutil
import signal
import struct
import subprocess
import tempfile
import time
import zlib

DEFAULT_TIMEOUT = 15.0


class Failure(AssertionError):
    pass


def wait_for(condition, what, timeout=DEFAULT_TIMEOUT, interval=0.05):
    """Polls `condition` until it gives a true value (returned) or the time bound passes."""
    end = time.monotonic() + timeout
    last_error = None
    while True:
        try:
            value = condition()
            if value:
                return value
        except Exception as error:  # the tree may change under us while it is read
            last_error = error
        if time.monotonic() > end:
            extra = f" (last error: {last_error})" if last_error else ""
            raise Failure(f"timed out after {timeout:.0f} s waiting for {what}{extra}")
        time.sleep(interval)


def _lock_is_stale(number):
    """An X server's lock file whose process is gone (a server that was killed leaves it)."""
    try:
        with open(f"/tmp/.X{number}-lock") as f:
            pid = int(f.read().strip())
    except (OSError, ValueError):
        return False
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return True
    except PermissionError:
        return False
    return False


def free_display():
    for number in range(90, 490):
        lock, socket = f"/tmp/.X{number}-lock", f"/tmp/.X11-unix/X{number}"
        if os.path.exists(lock) and _lock_is_stale(number):
            for leftover in (lock, socket):
                try:
                    os.remove(leftover)
                except OSError:
                    pass
        if not os.path.exists(socket) and not os.path.exists(lock):
            return f":{number}"
    raise Failure("no free X display number")


class Desktop:
    """Xvfb + session bus + accessibility bus + openbox, stopped together."""

    def __init__(self, width=1440, height=900):
        self.width, self.height = width, height
        self.procs = []
        self.root = tempfile.mkdtemp(prefix="bw-e2e-")
        self.display = free_display()
        self.env = dict(os.environ)
        for name in ("WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "SESSION_MANAGER", "DBUS_SESSION_BUS_ADDRESS"):
            self.env.pop(name, None)
        self.env["DISPLAY"] = self.display
        self.env["HOME"] = os.path.join(self.root, "home")
        self.env["XDG_DATA_HOME"] = os.path.join(self.root, "home/.local/share")
        self.env["XDG_CONFIG_HOME"] = os.path.join(self.root, "home/.config")
        self.env["XDG_CACHE_HOME"] = os.path.join(self.root, "home/.cache")
        self.env["XDG_RUNTIME_DIR"] = os.path.join(self.root, "runtime")
        self.env["LANG"] = "C.UTF-8"
        for key in ("HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"):
            os.makedirs(self.env[key], exist_ok=True)
        os.chmod(self.env["XDG_RUNTIME_DIR"], 0o700)

    def start(self):
        number = self.display[1:]
        self._spawn(["Xvfb", self.display, "-screen", "0", f"{self.width}x{self.height}x24",
                     "-nolisten", "tcp", "-noreset"])
        wait_for(lambda: os.path.exists(f"/tmp/.X11-unix/X{number}"), "the X server")
        out = subprocess.run(["dbus-daemon", "--session", "--print-address=1", "--print-pid=1", "--fork"],
                             env=self.env, capture_output=True, text=True, check=True).stdout.split()
        self.env["DBUS_SESSION_BUS_ADDRESS"], self.dbus_pid = out[0], int(out[1])
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = self.env["DBUS_SESSION_BUS_ADDRESS"]
        os.environ["DISPLAY"] = self.display
        self._spawn(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"])
        self._spawn(["openbox", "--sm-disable"])
        wait_for(lambda: self.xdotool("search", "--class", "openbox", check=False) is not None
                 and self._wm_running(), "the window manager")
        return self

    def _wm_running(self):
        out = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=self.env,
                             capture_output=True, text=True)
        return "window id" in out.stdout

    def _spawn(self, argv, **kwargs):
        proc = subprocess.Popen(argv, env=kwargs.pop("env", self.env), stdout=subprocess.DEVNULL,
                                stderr=kwargs.pop("stderr", subprocess.DEVNULL), start_new_session=True,
                                **kwargs)
        self.procs.append(proc)
        return proc

    def stop(self):
        # Politely first: the X server removes its lock and socket only when it may end itself.
        for proc in reversed(self.procs):
            if proc.poll() is None:
                try:
                    os.killpg(proc.pid, signal.SIGTERM)
                except ProcessLookupError:
                    pass
        for proc in reversed(self.procs):
            try:
                proc.wait(timeout=3)
            except subprocess.TimeoutExpired:
                try:
                    os.killpg(proc.pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
                proc.wait()
        try:
            os.kill(self.dbus_pid, signal.SIGTERM)
        except (AttributeError, ProcessLookupError):
            pass
        number = self.display[1:]
        if _lock_is_stale(number):
            for leftover in (f"/tmp/.X{number}-lock", f"/tmp/.X11-unix/X{number}"):
                try:
                    os.remove(leftover)
                except OSError:
                    pass
        shutil.rmtree(self.root, ignore_errors=True)

    # ---- real input (XTest) ----
    def xdotool(self, *args, check=True):
        out = subprocess.run(["xdotool", *args], env=self.env, capture_output=True, text=True)
        if check and out.returncode != 0:
            raise Failure(f"xdotool {' '.join(args)}: {out.stderr.strip()}")
        return out.stdout.strip() if out.returncode == 0 else None

    def key(self, *keys, pause=0.15):
        """Presses keys one after another (each may be a chord like ctrl+o), at a person's pace."""
        for k in keys:
            self.xdotool("key", "--clearmodifiers", k)
            time.sleep(pause)

    def type(self, text, pause_before=0.4):
        time.sleep(pause_before)  # a person looks before typing
        self.xdotool("type", "--delay", "40", "--", text)
        time.sleep(0.1)

    def move(self, x, y):
        self.xdotool("mousemove", str(int(x)), str(int(y)))

    def click(self, x, y, button=1, double=False):
        self.move(x, y)
        time.sleep(0.12)
        self.xdotool("click", "--repeat", "2" if double else "1", str(button))
        time.sleep(0.15)

    def drag(self, x0, y0, x1, y1, steps=12):
        self.move(x0, y0)
        time.sleep(0.15)
        self.xdotool("mousedown", "1")
        time.sleep(0.1)
        for i in range(1, steps + 1):
            self.move(x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps)
            time.sleep(0.03)
        time.sleep(0.1)
        self.xdotool("mouseup", "1")
        time.sleep(0.15)

    def window_names(self):
        out = self.xdotool("search", "--onlyvisible", "--name", ".", check=False) or ""
        names = []
        for wid in out.split():
            name = self.xdotool("getwindowname", wid, check=False)
            if name:
                names.append(name)
        return names

    def active_window_name(self):
        wid = self.xdotool("getactivewindow", check=False)
        return self.xdotool("getwindowname", wid, check=False) if wid else None

    def grab(self):
        """The screen's pixels, read from the X server."""
        data = subprocess.run(["xwd", "-root", "-silent"], env=self.env, capture_output=True,
                              check=True).stdout
        return Screen(data)

    def grab_window(self, name):
        """One top-level window's own pixels (the root grab shows windows mapped after the first
        picture black, without a compositor)."""
        wid = self.xdotool("search", "--onlyvisible", "--name", f"^{name}$").split()[0]
        data = subprocess.run(["xwd", "-id", wid, "-silent"], env=self.env, capture_output=True,
                              check=True).stdout
        return Screen(data)


class Screen:
    """An xwd image of the screen (24-bit TrueColor, 24 or 32 bits a pixel)."""

    def __init__(self, data):
        fields = struct.unpack(">25I", data[:100])
        header_size, self.width, self.height = fields[0], fields[4], fields[5]
        byte_order, bits_per_pixel, self.stride, ncolors = fields[7], fields[11], fields[12], fields[19]
        if bits_per_pixel not in (24, 32):
            raise Failure(f"unexpected screen format: {bits_per_pixel} bits a pixel")
        self.bytes_per_pixel = bits_per_pixel // 8
        self.little = byte_order == 0
        self.pixels = data[header_size + 12 * ncolors:]

    def pixel(self, x, y):
        i = y * self.stride + x * self.bytes_per_pixel
        b = self.pixels[i:i + self.bytes_per_pixel]
        if self.little:
            return (b[2], b[1], b[0])
        return (b[-3], b[-2], b[-1])

    def row(self, y, x0, x1):
        return [self.pixel(x, y) for x in range(max(0, x0), min(self.width, x1))]

    def save_png(self, path, box=None):
        """The screen, or the part (x, y, width, height) of it, as a PNG file."""
        x0, y0, w, h = box or (0, 0, self.width, self.height)
        raw = bytearray()
        for y in range(y0, y0 + h):
            raw.append(0)
            for x in range(x0, x0 + w):
                raw.extend(self.pixel(x, y))
        def chunk(kind, body):
            return (struct.pack(">I", len(body)) + kind + body +
                    struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))
        with open(path, "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n")
            f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)))
            f.write(chunk(b"IDAT", zlib.compress(bytes(raw), 6)))
            f.write(chunk(b"IEND", b""))


class Planner:
    """The built planner on a desktop, with its accessibility tree."""

    def __init__(self, desktop, app_path):
        self.desktop = desktop
        self.app_path = app_path
        self.proc = None
        self.log = os.path.join(desktop.root, "planner.log")

    @property
    def data_folder(self):
        return os.path.join(self.desktop.env["XDG_DATA_HOME"], "nl.balkwerk.planner")

    def start(self, *args):
        env = dict(self.desktop.env)
        env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
        env["QT_QPA_PLATFORM"] = "xcb"
        env["QT_ACCESSIBILITY"] = "1"
        self.proc = self.desktop._spawn([self.app_path, *args], env=env,
                                        stderr=open(self.log, "ab"))
        wait_for(lambda: self.app(), "the planner's window in the accessibility tree", timeout=30)
        wait_for(lambda: self.find(role="list", name="Planning"), "the chart", timeout=30)
        wait_for(lambda: self.desktop.active_window_name() and
                 "Balkwerk" in self.desktop.active_window_name(), "the planner window to be active")
        time.sleep(0.3)
        return self

    def running(self):
        return self.proc is not None and self.proc.poll() is None

    def wait_exit(self, timeout=DEFAULT_TIMEOUT):
        wait_for(lambda: self.proc.poll() is not None, "the planner to exit", timeout=timeout)
        return self.proc.returncode

    def terminate(self):
        self.proc.send_signal(signal.SIGTERM)

    # ---- the accessibility tree ----
    def atspi(self):
        import gi
        gi.require_version("Atspi", "2.0")
        from gi.repository import Atspi
        return Atspi

    def app(self):
        Atspi = self.atspi()
        desktop = Atspi.get_desktop(0)
        for i in range(desktop.get_child_count()):
            a = desktop.get_child_at_index(i)
            if a is not None and a.get_process_id() == self.proc.pid:
                return a
        return None

    def walk(self, root=None, depth=14):
        root = root or self.app()
        if root is None:
            return
        stack = [(root, 0)]
        while stack:
            node, level = stack.pop()
            yield node
            if level >= depth:
                continue
            try:
                count = node.get_child_count()
            except Exception:
                continue
            for i in reversed(range(count)):
                child = node.get_child_at_index(i)
                if child is not None:
                    stack.append((child, level + 1))

    def find_all(self, role=None, name=None, prefix=None, root=None, showing=True):
        Atspi = self.atspi()
        found = []
        for node in self.walk(root):
            try:
                if role and node.get_role_name() != role:
                    continue
                n = node.get_name() or ""
                if name is not None and n != name:
                    continue
                if prefix is not None and not n.startswith(prefix):
                    continue
                if showing and not node.get_state_set().contains(Atspi.StateType.SHOWING):
                    continue
                found.append(node)
            except Exception:
                continue
        return found

    def find(self, **kwargs):
        found = self.find_all(**kwargs)
        return found[0] if found else None

    def focused(self):
        """The focused control: the deepest node in the focused state (a widget whose focus proxy
        has the focus reports the state too)."""
        Atspi = self.atspi()
        found = None
        for node in self.walk():
            try:
                if not node.get_state_set().contains(Atspi.StateType.FOCUSED):
                    continue
                # A multi-line text field's viewport reports its field's focus: the field counts.
                if (found is not None and node.get_role_name() == "filler" and not node.get_name()
                        and node.get_parent() == found):
                    continue
                found = node
            except Exception:
                continue
        return found

    def label_of(self, node):
        """The text of the label that names the control (a form field's label)."""
        Atspi = self.atspi()
        for relation in node.get_relation_set() or []:
            if relation.get_relation_type() == Atspi.RelationType.LABELLED_BY:
                for i in range(relation.get_n_targets()):
                    target = relation.get_target(i)
                    if target is not None:
                        return target.get_name()
        return None

    def describe(self, node):
        return f"{node.get_role_name()} [{node.get_name()}]" if node is not None else "nothing"

    @property
    def scale(self):
        """Qt reports positions in device-independent pixels: times the scale factor on screen."""
        return float(self.desktop.env.get("QT_SCALE_FACTOR", "1"))

    def centre(self, node):
        x, y, w, h = self.extents(node)
        return x + w / 2, y + h / 2

    def extents(self, node):
        """The node's box in screen pixels."""
        Atspi = self.atspi()
        r = node.get_extents(Atspi.CoordType.SCREEN)
        k = self.scale
        return round(r.x * k), round(r.y * k), round(r.width * k), round(r.height * k)

    def click(self, role=None, name=None, **kwargs):
        node = wait_for(lambda: self.find(role=role, name=name, **kwargs), f"{role} [{name}]")
        x, y = self.centre(node)
        self.desktop.click(x, y)
        return node

    def text_of(self, node):
        Atspi = self.atspi()
        try:
            return Atspi.Text.get_text(node, 0, -1)
        except Exception:
            return node.get_name()

    def toast(self):
        """The text of the toast while it is shown."""
        for node in self.find_all(role="label"):
            if node.get_description() == "status":
                return node.get_name()
        return None

    def names(self, role):
        return [n.get_name() for n in self.find_all(role=role)]

    def rows(self):
        return self.names("list item")

    # ---- files ----
    def autosave(self):
        with open(os.path.join(self.data_folder, "autosave.bwproj"), encoding="utf-8") as f:
            return json.load(f)

    def read_json(self, path):
        with open(path, encoding="utf-8") as f:
            return json.load(f)
