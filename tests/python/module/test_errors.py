"""Bad arguments: the right exception with the command line's one-line text (the option named
by its keyword), and the interpreter goes on."""
import math

import numpy as np
import pytest

import quadrelle

R = ["render", "-o", "never.png"]

# name: (the call, the exception, the command line giving the same refusal, the option names
# of the command line that are other keywords here)
CASES = {
    "length below 0": (lambda: quadrelle.render(length=-1), ValueError, R + ["--length", "-1"], {}),
    "length not whole": (lambda: quadrelle.render(length=1.5), TypeError, R + ["--length", "1.5"], {}),
    "seed below 0": (lambda: quadrelle.render(seed=-1), ValueError, R + ["--seed", "-1"], {}),
    "seed too large": (lambda: quadrelle.render(seed=2**32), ValueError,
                       R + ["--seed", "4294967296"], {}),
    "size without pixels": (lambda: quadrelle.render(size=(0, 5)), ValueError,
                            R + ["--size", "0x5"], {}),
    "size above 1 GiB": (lambda: quadrelle.render(size=(100000, 100000)), ValueError,
                         R + ["--size", "100000x100000"], {}),
    "size not a pair": (lambda: quadrelle.render(size="big"), TypeError, R + ["--size", "big"], {}),
    "view reversed": (lambda: quadrelle.render(view=(1, 0, 0, 1)), ValueError,
                      R + ["--view", "1,0,0,1"], {}),
    "view not finite": (lambda: quadrelle.render(view=(0, 1, 0, math.nan)), ValueError,
                        R + ["--view", "0,1,0,nan"], {}),
    "view of three": (lambda: quadrelle.render(view=(0, 1, 0)), TypeError, R + ["--view", "0,1,0"], {}),
    "angle not finite": (lambda: quadrelle.render(angle=math.inf), ValueError,
                         R + ["--angle", "inf"], {}),
    "no threads": (lambda: quadrelle.render(threads=0), ValueError, R + ["--threads", "0"], {}),
    "shade unknown": (lambda: quadrelle.render(shade="dense"), ValueError,
                      R + ["--shade", "dense"], {}),
    "field unknown": (lambda: quadrelle.field("lyapunov"), ValueError,
                      R + ["--field", "lyapunov"], {}),
    "colour-by unknown": (lambda: quadrelle.render(colour_by="hue"), ValueError,
                          R + ["--colour-by", "hue"], {}),
    "steps alone": (lambda: quadrelle.render(steps=5), ValueError, R + ["--steps", "5"], {}),
    "continue angle reversed": (lambda: quadrelle.continue_orbits(angle=(2, 1)), ValueError,
                                ["continue", "--angle", "2:1"], {}),
    "continue angle beyond a turn": (lambda: quadrelle.continue_orbits(angle=(0, 7)), ValueError,
                                     ["continue", "--angle", "0:7"], {}),
    "continue angle of one": (lambda: quadrelle.continue_orbits(angle=(1,)), TypeError,
                              ["continue", "--angle", "1"], {}),
    "continue line reversed": (lambda: quadrelle.continue_orbits(angle=(1, 2), line=(1, -1)),
                               ValueError, ["continue", "--angle", "1:2", "--line", "1:-1"], {}),
    "continue line too far": (lambda: quadrelle.continue_orbits(angle=(1, 2), line=(0, 2e6)),
                              ValueError, ["continue", "--angle", "1:2", "--line", "0:2000000"],
                              {}),
    "continue periods": (lambda: quadrelle.continue_orbits(periods=(0, 3), angle=(1, 2)),
                         ValueError, ["continue", "--angle", "1:2", "--period", "0:3"],
                         {"--period": "periods"}),
    "steps of a field": (lambda: quadrelle.field("fli", steps=0), ValueError,
                         R + ["--field", "fli", "--steps", "0"], {}),
    "field and colour-by": (lambda: quadrelle.render(field="fli", colour_by="fli"), ValueError,
                            R + ["--field", "fli", "--colour-by", "fli"], {}),
    "field and density": (lambda: quadrelle.render(field="fli", shade="density"), ValueError,
                          R + ["--field", "fli", "--shade", "density"], {}),
    "field and length": (lambda: quadrelle.render(field="fli", length=10), ValueError,
                         R + ["--field", "fli", "--length", "10"], {}),
    "colour-by too long": (lambda: quadrelle.render(colour_by="fli", length=2_000_000), ValueError,
                           R + ["--colour-by", "fli", "--length", "2000000"], {}),
    "periodic reversed": (lambda: quadrelle.render(periodic=(5, 3)), ValueError,
                          R + ["--periodic", "5:3"], {}),
    "manifolds of no arc": (lambda: quadrelle.render(manifolds=0), ValueError,
                            R + ["--manifolds", "0"], {}),
    "periods from 0": (lambda: quadrelle.periodic_orbits(periods=(0, 3)), ValueError,
                       ["orbits", "--period", "0:3"], {"--period": "periods"}),
    "periods reversed": (lambda: quadrelle.periodic_orbits(periods=(5, 3)), ValueError,
                         ["orbits", "--period", "5:3"], {"--period": "periods"}),
    "window reversed": (lambda: quadrelle.periodic_orbits(window=(0, 1, 1, 0)), ValueError,
                        ["orbits", "--view", "0,1,1,0"], {"--view": "window"}),
    "arc of 0": (lambda: quadrelle.manifold(arc=0), ValueError, ["manifold", "--length", "0"],
                 {"--length": "arc"}),
    "arc too long": (lambda: quadrelle.manifold(arc=1e4), ValueError,
                     ["manifold", "--length", "10000"], {"--length": "arc"}),
    "branch unknown": (lambda: quadrelle.manifold(branch="left"), ValueError,
                       ["manifold", "--branch", "left"], {}),
    "H of period 3": (lambda: quadrelle.manifold(period=3), ValueError,
                      ["manifold", "--period", "3"], {}),
    "point unknown": (lambda: quadrelle.manifold("X"), ValueError, ["manifold", "--point", "X"], {}),
    "H outside the disc": (lambda: quadrelle.manifold(angle=3.0), ValueError,
                           ["manifold", "--angle", "3"], {}),
    "H not a point": (lambda: quadrelle.manifold(angle=math.pi), ValueError,
                      ["manifold", "--angle", repr(math.pi)], {}),
    "no orbit near": (lambda: quadrelle.manifold((0.3, 0.3), period=7, angle=1.3), ValueError,
                      ["manifold", "--angle", "1.3", "--point", "0.3,0.3", "--period", "7"], {}),
}


def command_line_text(run, arguments, names):
    done = run(*arguments, check=False)
    assert done.returncode == 2, done.stderr
    line = done.stderr.strip()
    assert line.startswith("quadrelle: ") and "\n" not in line
    # The refusal, less the pointer to the command line's help.
    text = line[len("quadrelle: "):].removesuffix(" (see quadrelle --help)")
    for option, keyword in names.items():
        text = text.replace(option, keyword)
    return text.replace("--colour-by", "colour_by").replace("--", "")


@pytest.mark.parametrize("case", CASES)
def test_bad_arguments_are_refused_as_on_the_command_line(run, case):
    call, error, arguments, names = CASES[case]
    with pytest.raises(error) as raised:
        call()
    assert str(raised.value) == command_line_text(run, arguments, names)


# Refusals with no command line of their own.
OTHER = {
    "points not pairs": (lambda: quadrelle.step([1.0, 2.0, 3.0]), ValueError, r"^points: shape"),
    "points not numbers": (lambda: quadrelle.step("ab"), (TypeError, ValueError), r"^points: "),
    "start not a pair": (lambda: quadrelle.orbit((1.0,), 5), TypeError, r"^start: '1' is not x,y"),
    "n below 0": (lambda: quadrelle.orbit((0, 0), -1), ValueError,
                  r"^n: '-1' is not a whole number from 0 to"),
    "angle a string": (lambda: quadrelle.orbit((0, 0), 5, angle="1"), TypeError, r"^angle: '1'"),
    "axes not a bool": (lambda: quadrelle.render(axes="yes"), TypeError, r"^axes: 'yes'"),
    "progress not callable": (lambda: quadrelle.field("fli", size=(4, 4), progress=5), TypeError,
                              r"^progress: 5 is not callable"),
    "scene option unknown": (lambda: quadrelle.Scene(zoom=2), TypeError, r"unknown option 'zoom'"),
    "newton period": (lambda: quadrelle.find_orbit((0, 0), 0), ValueError,
                      r"^period: '0' is not a whole number from 1 to 100$"),
    "grid length": (lambda: quadrelle.grid_orbits(length=200_000, seed=1), ValueError,
                    r"^length: '200000' is not a whole number from 0 to 100000$"),
    "session of no file": (lambda: quadrelle.Scene.load("/nonexistent/a.quadrelle"), ValueError,
                           r"^/nonexistent/a\.quadrelle: "),
    "session of a wrong kind": (lambda: quadrelle.render(session=3), TypeError, r"^session: 3"),
}


@pytest.mark.parametrize("case", OTHER)
def test_other_bad_arguments(case):
    call, error, message = OTHER[case]
    with pytest.raises(error, match=message):
        call()
    # The interpreter goes on.
    assert quadrelle.orbit((0.1, 0.1), 3).shape == (4, 2)


def test_a_session_file_is_refused_as_render_refuses_it(run, tmp_path):
    bad = tmp_path / "bad.quadrelle"
    bad.write_text('{"version": 1, "angle": "left"}\n')
    done = run("render", "--session", bad, "-o", tmp_path / "x.png", check=False)
    with pytest.raises(ValueError) as raised:
        quadrelle.Scene.load(bad)
    assert done.returncode == 1
    assert "quadrelle: " + str(raised.value) == done.stderr.strip()


def test_the_stub_names_the_public_names():
    import pathlib
    stub = (pathlib.Path(quadrelle.__file__).parent / "__init__.pyi").read_text()
    for name in quadrelle.__all__:
        assert f"def {name}(" in stub or f"class {name}" in stub or f"{name}:" in stub, name
