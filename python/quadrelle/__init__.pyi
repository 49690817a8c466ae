from fractions import Fraction
from typing import Callable, NamedTuple, Optional, Sequence, Tuple, Union
import os

import numpy as np
import numpy.typing as npt

_Progress = Optional[Callable[[int, int], object]]
_View = Tuple[float, float, float, float]
_Point = Tuple[float, float]

DEFAULT_ANGLE: float
LIMITS: dict
INDICATORS: Tuple[str, ...]

class PeriodicOrbit:
    period: int
    kind: str
    residue: float
    rotation: Optional[Fraction]
    x: float
    y: float
    points: npt.NDArray[np.float64]
    symmetric: bool
    def __init__(self, period: int, kind: str, residue: float, rotation: Optional[Fraction],
                 x: float, y: float, points: npt.NDArray[np.float64],
                 symmetric: bool = ...) -> None: ...

class GridOrbits(NamedTuple):
    points: np.ndarray
    orbit: npt.NDArray[np.int32]

def step(points: npt.ArrayLike, *, angle: float = ...) -> npt.NDArray[np.float64]: ...
def inverse(points: npt.ArrayLike, *, angle: float = ...) -> npt.NDArray[np.float64]: ...
def jacobian(points: npt.ArrayLike, *, angle: float = ...) -> npt.NDArray[np.float64]: ...
def orbit(start: _Point, n: int, *, angle: float = ...) -> npt.NDArray[np.float64]: ...
def fixed_points(*, angle: float = ...) -> list[PeriodicOrbit]: ...
def grid_orbits(*, angle: float = ..., length: int = ..., seed: int,
                threads: Optional[int] = ..., progress: _Progress = ...) -> GridOrbits: ...
def render(*, angle: Optional[float] = ..., length: Optional[int] = ...,
           view: Optional[Sequence[float]] = ..., size: Optional[Sequence[int]] = ...,
           seed: Optional[int] = ..., axes: bool = ..., shade: Optional[str] = ...,
           colour_by: Optional[str] = ..., steps: Optional[int] = ...,
           field: Optional[str] = ..., periodic: Union[int, Tuple[int, int], None] = ...,
           manifolds: Optional[float] = ...,
           session: Union["Scene", str, os.PathLike, None] = ...,
           threads: Optional[int] = ..., progress: _Progress = ...) -> npt.NDArray[np.uint8]: ...
def field(name: str, *, angle: Optional[float] = ..., view: Optional[Sequence[float]] = ...,
          size: Optional[Sequence[int]] = ..., steps: Optional[int] = ...,
          threads: Optional[int] = ..., progress: _Progress = ...) -> npt.NDArray[np.float32]: ...
def chart(indicator: str = ..., *, angle: Sequence[float], line: Sequence[float],
          size: Sequence[int] = ..., steps: Optional[int] = ..., threads: Optional[int] = ...,
          progress: _Progress = ...) -> npt.NDArray[np.float32]: ...
AREA_DTYPE: np.dtype
def bounded_area(angles: Union[float, Sequence[float]], *, steps: Optional[int] = ...,
                 view: Optional[Sequence[float]] = ..., size: Sequence[int] = ...,
                 threads: Optional[int] = ..., progress: _Progress = ...) -> npt.NDArray[np.void]: ...
def periodic_orbits(*, angle: float = ..., periods: Union[int, Tuple[int, int]] = ...,
                    window: Sequence[float] = ..., threads: Optional[int] = ...,
                    progress: _Progress = ...) -> list[PeriodicOrbit]: ...
class BranchEvent(NamedTuple):
    event: str
    period: int
    angle: float
    s: float
    residue: float
class Branch(NamedTuple):
    period: int
    curve: str
    steps: npt.NDArray[np.void]
    events: list[BranchEvent]
def continue_orbits(periods: Union[int, Tuple[int, int]] = ...,
                    angle: Tuple[float, float] = ...,
                    line: Optional[Tuple[float, float]] = ..., *,
                    window: Sequence[float] = ..., threads: Optional[int] = ...,
                    progress: _Progress = ...) -> list[Branch]: ...
def find_orbit(near: _Point, period: int, *, angle: float = ...) -> PeriodicOrbit: ...
def manifold(point: Union[str, _Point] = ..., *, angle: float = ..., period: int = ...,
             arc: float = ..., branch: str = ..., threads: Optional[int] = ...,
             progress: _Progress = ...) -> dict[str, npt.NDArray[np.float64]]: ...
def plot(ax, scene: Optional["Scene"] = ..., **options) -> dict: ...

class Scene:
    angle: float
    length: int
    view: _View
    size: Tuple[int, int]
    seed: int
    field: Optional[str]
    colour_by: Optional[str]
    periodic: Optional[Tuple[int, int]]
    manifolds: Optional[float]
    symmetry_line: bool
    symmetry_curves: bool
    @property
    def steps(self) -> Optional[int]: ...
    @property
    def periodic_window(self) -> Optional[_View]: ...
    @property
    def density_shading(self) -> bool: ...
    @property
    def newton_orbits(self) -> list[Tuple[float, float, int]]: ...
    @property
    def picked_orbits(self) -> list[Tuple[float, float, int]]: ...
    def __init__(self, *, angle: Optional[float] = ..., length: Optional[int] = ...,
                 view: Optional[Sequence[float]] = ..., size: Optional[Sequence[int]] = ...,
                 seed: Optional[int] = ..., shade: Optional[str] = ...,
                 colour_by: Optional[str] = ..., steps: Optional[int] = ...,
                 field: Optional[str] = ..., periodic: Union[int, Tuple[int, int], None] = ...,
                 manifolds: Optional[float] = ...) -> None: ...
    @classmethod
    def load(cls, path: Union[str, os.PathLike]) -> "Scene": ...
    @classmethod
    def from_json(cls, text: str) -> "Scene": ...
    def save(self, path: Union[str, os.PathLike]) -> None: ...
    def to_json(self) -> str: ...
    def update(self, **options) -> "Scene": ...
    def copy(self) -> "Scene": ...
    def render(self, *, axes: bool = ..., threads: Optional[int] = ...,
               progress: _Progress = ...) -> npt.NDArray[np.uint8]: ...
    def field_values(self, *, threads: Optional[int] = ...,
                     progress: _Progress = ...) -> npt.NDArray[np.float32]: ...
