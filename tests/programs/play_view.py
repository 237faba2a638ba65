"""The play view of the script frame captures, projected by hand: the orbit of
the scene's camera section (512 and -320 steps of 4,096 a turn, distance 20)
about world object 0 at the origin, a left-handed view whose focal is 0.4 x the
window's width."""
import numpy as np

TOP = 56  # the menu and tool strips above the view


def view():
    """The eye, forward, right and down vectors of the play view."""
    unit = 2 * np.pi / 4096
    a, b, d = 512 * unit, -320 * unit, 20.0
    eye = np.array([np.sin(a) * np.cos(b) * d, np.sin(b) * d, np.cos(a) * np.cos(b) * d])
    forward = -eye / np.linalg.norm(eye)
    # Left-handed: the view's right is forward x up, y pointing down.
    right = np.cross(forward, np.array([0.0, -1.0, 0.0]))
    right /= np.linalg.norm(right)
    return eye, forward, right, np.cross(forward, right)


def project(point, w, top, bottom):
    """Column and row of a world point, centred in the view's rows top to bottom."""
    eye, forward, right, down = view()
    q = np.asarray(point, dtype=float) - eye
    z = q.dot(forward)
    f = 0.4 * w
    return int(round(w / 2 + f * q.dot(right) / z)), int(round((top + bottom) / 2 + f * q.dot(down) / z))
