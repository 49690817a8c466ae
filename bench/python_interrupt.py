"""The time from Ctrl+C (SIGINT from a timer thread, and _thread.interrupt_main) to the
KeyboardInterrupt in the calling thread, for a long field and a long picture: ten of each;
prints the largest and the median in milliseconds."""
import _thread
import os
import signal
import statistics
import threading
import time

import quadrelle

CALLS = {
    "field": lambda: quadrelle.field("megno", angle=1.3, size=(1500, 1500), steps=200000),
    "render": lambda: quadrelle.render(angle=1.3, length=50_000_000, size=(400, 300), seed=1),
}
INTERRUPTS = {
    "SIGINT": lambda: os.kill(os.getpid(), signal.SIGINT),
    "interrupt_main": _thread.interrupt_main,
}

for call_name, call in CALLS.items():
    for interrupt_name, interrupt in INTERRUPTS.items():
        latencies = []
        for _ in range(10):
            sent = []
            timer = threading.Timer(0.3, lambda: (sent.append(time.monotonic()), interrupt()))
            timer.start()
            try:
                call()
            except KeyboardInterrupt:
                latencies.append((time.monotonic() - sent[0]) * 1000)
        print(f"{call_name:6} {interrupt_name:14} median {statistics.median(latencies):6.1f} ms, "
              f"largest {max(latencies):6.1f} ms")
