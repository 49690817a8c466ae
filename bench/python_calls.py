"""The module's field and render, timed as bench_scene times them from C++: the FLI field
1000x527 at 1000 steps and the 1920x1080 picture at length 2000 (the default view fitted), three
times each; prints the mean wall and process-CPU seconds of each as JSON."""
import json
import time

import quadrelle

ANGLE = 1.3284305254000605  # cos α = 0.24


def mean_seconds(call, times=3):
    wall = cpu = 0.0
    for _ in range(times):
        start, start_cpu = time.perf_counter(), time.process_time()
        call()
        wall += time.perf_counter() - start
        cpu += time.process_time() - start_cpu
    return {"wall": wall / times, "cpu": cpu / times}


quadrelle.render(length=1, size=(8, 8), seed=1)  # the application object and fonts, once
print(json.dumps({
    "field": mean_seconds(lambda: quadrelle.field("fli", angle=ANGLE, size=(1000, 527),
                                                  view=(-1.5, 1.5, -0.79, 0.79), steps=1000)),
    "render": mean_seconds(lambda: quadrelle.render(angle=ANGLE, length=2000, seed=7)),
}))
