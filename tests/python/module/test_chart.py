"""The parameter chart and the bounded area: equal to what the command line writes, the
rotation number's facts, and the command line's refusals."""
import csv
import io
import math

import numpy as np
import pytest

import quadrelle
from test_errors import command_line_text


def test_chart_equals_the_command_lines_npy(run, tmp_path):
    out = tmp_path / "chart.npy"
    run("chart", "--indicator", "fli", "--angle", "0.5:2.5", "--line", "-1.2:0.8",
        "--size", "13x7", "--steps", "250", "-o", out)
    values = quadrelle.chart("fli", angle=(0.5, 2.5), line=(-1.2, 0.8), size=(13, 7), steps=250,
                             threads=2)
    assert values.dtype == np.float32 and values.shape == (7, 13)
    assert values.tobytes() == np.load(out).tobytes()
    assert np.isnan(values).any() and not np.isnan(values).all()


def test_rotation_next_to_o_is_alpha_over_two_pi_whatever_the_threads():
    one = quadrelle.chart(angle=(0.2, 2.9), line=(-2e-4, 2e-4), size=(9, 2), steps=1000,
                          threads=1)
    two = quadrelle.chart(angle=(0.2, 2.9), line=(-2e-4, 2e-4), size=(9, 2), steps=1000,
                          threads=2)
    assert one.tobytes() == two.tobytes()
    alphas = 0.2 + (np.arange(9) + 0.5) * 2.7 / 9
    np.testing.assert_allclose(one, np.broadcast_to(alphas / (2 * math.pi), (2, 9)), atol=1e-6)


def test_bounded_area_equals_the_command_lines_rows(run):
    done = run("area", "--angle", "1:2:3", "--steps", "200", "--size", "30x20",
               "--view", "-1.5,1.5,-1,1.5")
    rows = list(csv.DictReader(io.StringIO(done.stdout)))
    areas = quadrelle.bounded_area(np.linspace(1, 2, 3), steps=200, size=(30, 20),
                                   view=(-1.5, 1.5, -1, 1.5))
    assert areas.dtype == quadrelle.AREA_DTYPE and len(areas) == 3
    for row, got in zip(rows, areas):
        assert float(row["angle"]) == got["angle"]
        assert float(row["area"]) == got["area"]
        assert float(row["share"]) == got["share"]
    # The escape field's pixels that never escape, times the pixel's area.
    field = quadrelle.field("escape", angle=1.5, steps=200, size=(30, 20),
                            view=(-1.5, 1.5, -1, 1.5))
    count = int(np.isnan(field).sum())
    assert areas["area"][1] == pytest.approx(count * (3 / 30) * (2.5 / 20), rel=1e-15)
    assert areas["share"][1] == count / 600
    single = quadrelle.bounded_area(1.5, steps=200, size=(30, 20), view=(-1.5, 1.5, -1, 1.5))
    assert single.tobytes() == areas[1:2].tobytes()


CASES = {
    "angle reversed": (lambda: quadrelle.chart(angle=(2, 1), line=(0, 1)),
                       ["chart", "--angle", "2:1", "--line", "0:1", "-o", "c.npy"]),
    "angle beyond pi": (lambda: quadrelle.chart(angle=(1, 3.5), line=(0, 1)),
                        ["chart", "--angle", "1:3.5", "--line", "0:1", "-o", "c.npy"]),
    "angle from 0": (lambda: quadrelle.chart(angle=(0, 1), line=(0, 1)),
                     ["chart", "--angle", "0:1", "--line", "0:1", "-o", "c.npy"]),
    "line empty": (lambda: quadrelle.chart(angle=(1, 2), line=(1, 1)),
                   ["chart", "--angle", "1:2", "--line", "1:1", "-o", "c.npy"]),
    "line too far": (lambda: quadrelle.chart(angle=(1, 2), line=(-2e6, 1)),
                     ["chart", "--angle", "1:2", "--line", "-2000000:1", "-o", "c.npy"]),
    "size of a long side": (lambda: quadrelle.chart(angle=(1, 2), line=(0, 1), size=(20000, 2)),
                            ["chart", "--angle", "1:2", "--line", "0:1", "--size", "20000x2",
                             "-o", "c.npy"]),
    "steps 0": (lambda: quadrelle.chart(angle=(1, 2), line=(0, 1), steps=0),
                ["chart", "--angle", "1:2", "--line", "0:1", "--steps", "0", "-o", "c.npy"]),
    "indicator unknown": (lambda: quadrelle.chart("hue", angle=(1, 2), line=(0, 1)),
                          ["chart", "--angle", "1:2", "--line", "0:1", "--indicator", "hue",
                           "-o", "c.npy"]),
    "area angle beyond pi": (lambda: quadrelle.bounded_area(4), ["area", "--angle", "4"]),
}


@pytest.mark.parametrize("case", CASES)
def test_refusals_are_the_command_lines(run, case):
    call, arguments = CASES[case]
    with pytest.raises(ValueError) as raised:
        call()
    expected = command_line_text(run, arguments, {})
    if case.startswith("area"):
        expected = expected.replace("angle:", "angles:", 1)
    assert str(raised.value) == expected
