"""How the module runs: the GIL released, Ctrl+C stops a computation, progress reported, arrays
handed over without a copy, nothing kept from call to call."""
import _thread
import gc
import os
import signal
import sys
import threading
import time

import numpy as np
import pytest

import quadrelle

# A field that takes minutes on two cores: only an interrupt ends it early.
LONG_FIELD = dict(angle=1.3, view=(-0.9, 0.9, -0.9, 0.9), size=(1500, 1500), steps=200000)


def test_a_python_thread_runs_while_a_field_computes():
    ticks = 0
    done = threading.Event()

    def count():
        nonlocal ticks
        while not done.is_set():
            ticks += 1
            time.sleep(0.001)

    counter = threading.Thread(target=count)
    counter.start()
    try:
        quadrelle.field("fli", angle=1.3, view=(-1, 1, -1, 1), size=(300, 300), steps=3000,
                        threads=1)
        during = ticks
    finally:
        done.set()
        counter.join()
    assert during > 20  # the counter ran (it needs the GIL) while the field was computed


def interrupted_after(seconds, interrupt, call):
    """Calls call(), interrupting it after seconds; the seconds from the interrupt to the
    KeyboardInterrupt."""
    sent = []

    def fire():
        sent.append(time.monotonic())
        interrupt()

    timer = threading.Timer(seconds, fire)
    timer.start()
    try:
        with pytest.raises(KeyboardInterrupt):
            call()
        return time.monotonic() - sent[0]
    finally:
        timer.cancel()


INTERRUPTS = {
    "interrupt_main": _thread.interrupt_main,
    "SIGINT": lambda: os.kill(os.getpid(), signal.SIGINT),
}
CALLS = {
    "field": lambda: quadrelle.field("megno", **LONG_FIELD),
    "render": lambda: quadrelle.render(angle=1.3, length=50_000_000, size=(400, 300), seed=1),
    "periodic_orbits": lambda: [quadrelle.periodic_orbits(angle=1.3, periods=(1, 24),
                                                          window=(-3, 3, -3, 3))
                                for _ in range(100)],
    "continue_orbits": lambda: quadrelle.continue_orbits(periods=(1, 24), angle=(0.01, 6.28),
                                                         window=(-5, 5, -5, 5)),
}


@pytest.mark.parametrize("interrupt", INTERRUPTS)
@pytest.mark.parametrize("call", CALLS)
def test_ctrl_c_stops_a_computation(interrupt, call):
    latency = interrupted_after(0.5, INTERRUPTS[interrupt], CALLS[call])
    # Stopped, not finished (each call takes far longer); the interrupt's latency itself is
    # measured by bench/python_interrupt.py.
    assert latency < 10
    # The module works on after an interrupt.
    assert quadrelle.field("escape", angle=1.3, size=(8, 8), steps=10).shape == (8, 8)


def test_progress_is_reported_and_its_exception_stops_the_call():
    seen = []
    quadrelle.field("fli", angle=1.3, size=(200, 400), steps=2000,
                    progress=lambda done, total: seen.append((done, total)))
    assert seen and seen[-1][0] == seen[-1][1] > 0
    assert [d for d, _ in seen] == sorted(d for d, _ in seen)

    def refuse(done, total):
        raise RuntimeError("enough")

    with pytest.raises(RuntimeError, match="enough"):
        quadrelle.field("megno", **LONG_FIELD, progress=refuse)


@pytest.mark.parametrize("make", [
    lambda: quadrelle.field("fli", angle=1.3, size=(30, 20), steps=50),
    lambda: quadrelle.render(angle=1.3, length=20, size=(30, 20), seed=1),
    lambda: quadrelle.orbit((0.1, 0.2), 100, angle=1.3),
    lambda: quadrelle.grid_orbits(angle=1.3, length=3, seed=1).points,
    lambda: quadrelle.manifold(angle=1.3, arc=1)["unstable+"],
])
def test_arrays_are_handed_over_without_a_copy(make):
    array = make()
    assert not array.flags.owndata and array.base is not None  # the buffer computed into
    assert type(array.base).__name__ == "PyCapsule"
    assert array.flags.c_contiguous and array.flags.writeable


def resident_bytes():
    with open("/proc/self/statm") as statm:
        return int(statm.read().split()[1]) * os.sysconf("SC_PAGE_SIZE")


def test_reference_counts_and_memory_are_stable_over_1000_calls():
    view = (-1.0, 1.0, -1.0, 1.0)
    start = (0.1, 0.2)
    calls = [
        lambda: quadrelle.field("fli", angle=1.3, view=view, size=(40, 30), steps=20),
        lambda: quadrelle.render(angle=1.3, view=view, length=5, size=(40, 30), seed=3),
        lambda: quadrelle.orbit(start, 50, angle=1.3),
        lambda: quadrelle.periodic_orbits(angle=1.3, periods=3),
        lambda: quadrelle.manifold(angle=1.3, arc=0.5),
    ]
    for call in calls:
        call()
    gc.collect()
    counts = (sys.getrefcount(view), sys.getrefcount(start), sys.getrefcount(None))
    before = resident_bytes()
    for _ in range(200):
        for call in calls:
            call()
    gc.collect()
    assert (sys.getrefcount(view), sys.getrefcount(start)) == counts[:2]
    assert abs(sys.getrefcount(None) - counts[2]) < 50
    assert resident_bytes() - before < 8 << 20


def test_the_first_drawing_call_from_another_thread_is_told_when_no_application_exists():
    import subprocess
    code = ("import threading, quadrelle\n"
            "errors = []\n"
            "def draw():\n"
            "    try: quadrelle.render(length=5, size=(20, 10), seed=1)\n"
            "    except RuntimeError as e: errors.append(str(e))\n"
            "t = threading.Thread(target=draw); t.start(); t.join()\n"
            "print(errors[0] if errors else 'drawn')\n"
            "print(quadrelle.render(length=5, size=(20, 10), seed=1).shape)\n")
    done = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True,
                          timeout=120, env=dict(os.environ))
    assert done.returncode == 0, done.stderr
    first, second = done.stdout.splitlines()
    assert "main thread" in first
    assert second == "(10, 20, 3)"
