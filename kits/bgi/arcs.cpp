// Circles, arcs, ellipses, pie slices and sectors.
#include <algorithm>
#include <cmath>

#include "kits/bgi/ega.h"
#include "kits/bgi/state.h"

namespace bgi {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kLargestRadius = 32767;

int AspectRadius(int radius) {
    int xasp, yasp;
    getaspectratio(&xasp, &yasp);
    return int(long(radius) * xasp / yasp);  // truncated: 50 makes 38
}

// Angles to a range start .. end with end >= start, at most one turn apart.
void NormaliseAngles(int* start, int* end) {
    *start %= 360;
    if (*start < 0) *start += 360;
    *end %= 360;
    if (*end < 0) *end += 360;
    if (*end <= *start) *end += 360;
}

bool Within(double angle, int start, int end) {
    return (angle >= start && angle <= end) || (angle + 360 >= start && angle + 360 <= end);
}

// The angle of (x, y) in degrees, 0 up to 360, from a polynomial for the arc tangent within
// 0.001 degrees of the true one: cheap, for points far from every angle that decides.
double RoughAngle(double x, double y) {
    const double ax = std::fabs(x), ay = std::fabs(y);
    const bool steep = ay > ax;
    const double t = steep ? ax / ay : ay / ax, t2 = t * t;
    const double turn =
        t * (0.9998660 + t2 * (-0.3302995 + t2 * (0.1801410 + t2 * (-0.0851330 + t2 * 0.0208351))));
    double angle = turn * 180 / kPi;
    if (steep) angle = 90 - angle;
    if (x < 0) angle = 180 - angle;
    if (y < 0) angle = 360 - angle;
    return angle;
}

bool Near(double angle, int at) {
    constexpr double kMargin = 0.01;  // degrees, far above the rough angle's error
    return std::fabs(angle - at) < kMargin;
}

// Within(angle of (x, y)) as atan2 decides it: the rough angle answers when it lies clear of
// every boundary the test compares with; near one, atan2 itself does.
bool PointWithin(double x, double y, int start, int end) {
    if (x != 0 || y != 0) {
        const double rough = RoughAngle(x, y);
        if (!Near(rough, 0) && !Near(rough, 360) && !Near(rough, start) && !Near(rough, end) &&
            !Near(rough, start - 360) && !Near(rough, end - 360)) {
            return Within(rough, start, end);
        }
    }
    double angle = std::atan2(y, x);
    angle = angle * 180 / kPi;
    if (angle < 0) angle += 360;
    return Within(angle, start, end);
}

// Where the range start .. end (end >= start, at most a turn apart) covers quadrant q (90q to
// 90q + 90 degrees): 0 not at all, 1 in part, 2 wholly.
int QuadrantCover(int q, int start, int end) {
    int cover = 0;
    for (int turn : {0, 360}) {
        const int low = 90 * q + turn, high = low + 90;
        if (start <= low && end >= high) return 2;
        if (start <= high && end >= low) cover = 1;  // the ends may touch an axis
    }
    return cover;
}

// The pixels of an ellipse centred on (cx, cy), screen coordinates, by the midpoint method;
// with `whole` every pixel, else those whose angle lies in start .. end. Each quadrant is
// walked on its own, so neighbouring pixels are plotted one after another.
void EllipsePixels(int cx, int cy, int rx, int ry, int start, int end, bool whole) {
    rx = std::clamp(rx, 0, kLargestRadius);
    ry = std::clamp(ry, 0, kLargestRadius);
    if (rx == 0 || ry == 0) {
        // Flat: a line along the axis, its points taken by angle like any other.
        for (int d = -std::max(rx, ry); d <= std::max(rx, ry); ++d) {
            const int dx = rx == 0 ? 0 : d, dy = rx == 0 ? d : 0;
            const double angle = dx > 0 ? 0 : dx < 0 ? 180 : dy < 0 ? 90 : dy > 0 ? 270 : 0;
            if (whole || Within(angle, start, end)) PlotClipped(cx + dx, cy + dy, State.colour);
        }
        return;
    }
    // The quarter from the top (x = 0) to the right end (y = 0) by the midpoint method,
    // walked once; each quadrant is its mirror image, in the same order.
    static int16_t quarter[2 * (2 * kLargestRadius + 2)];
    int n = 0;
    const double a2 = double(rx) * rx, b2 = double(ry) * ry;
    {
        int x = 0, y = ry;
        double p = b2 - a2 * ry + a2 / 4;
        while (b2 * x < a2 * y) {
            quarter[n++] = int16_t(x);
            quarter[n++] = int16_t(y);
            ++x;
            if (p < 0) {
                p += b2 * (2 * x + 1);
            } else {
                --y;
                p += b2 * (2 * x + 1) - 2 * a2 * y;
            }
        }
        p = b2 * (x + 0.5) * (x + 0.5) + a2 * (y - 1.0) * (y - 1.0) - a2 * b2;
        while (y >= 0) {
            quarter[n++] = int16_t(x);
            quarter[n++] = int16_t(y);
            --y;
            if (p > 0) {
                p += a2 * (1 - 2 * y);
            } else {
                ++x;
                p += b2 * (2 * x) + a2 * (1 - 2 * y);
            }
        }
    }
    for (int q = 0; q < 4; ++q) {
        const int cover = whole ? 2 : QuadrantCover(q, start, end);
        if (cover == 0) continue;
        const int sx = (q == 0 || q == 3) ? 1 : -1, sy = q < 2 ? -1 : 1;
        for (int i = 0; i < n; i += 2) {
            const int x = quarter[i], y = quarter[i + 1];
            // Each axis point belongs to one quadrant: +x to 0, -y (up) to 1, -x to 2, +y to 3.
            if ((y == 0 && x != 0 && (q == 1 || q == 3)) ||
                (x == 0 && y != 0 && (q == 0 || q == 2))) {
                continue;
            }
            if (x == 0 && y == 0 && q != 0) continue;
            const int dx = sx * x, dy = sy * y;
            if (cover == 1 && !PointWithin(double(dx) * ry, -double(dy) * rx, start, end)) continue;
            PlotClipped(cx + dx, cy + dy, State.colour);
        }
    }
}

void EllipseOutline(int cx, int cy, int rx, int ry, int start, int end, bool whole) {
    ega::SetFunction(0);
    ega::BeginGather(State.colour);  // the quadrants and a thick outline's rings share bytes
    EllipsePixels(cx, cy, rx, ry, start, end, whole);
    if (State.thickness == THICK_WIDTH) {
        EllipsePixels(cx, cy, rx - 1, ry - 1, start, end, whole);
        EllipsePixels(cx, cy, rx + 1, ry + 1, start, end, whole);
    }
    ega::EndGather();
}

void ArcPoint(int cx, int cy, int rx, int ry, int angle, int* x, int* y) {
    const double t = angle * kPi / 180;
    *x = cx + int(std::lround(rx * std::cos(t)));
    *y = cy - int(std::lround(ry * std::sin(t)));
}

// An elliptic arc, its fill as a polygon from the centre and the two radii (pie slices and
// sectors).
void Slice(int x, int y, int start, int end, int rx, int ry) {
    if (!State.active) return;
    const int cx = x + State.left, cy = y + State.top;
    const bool whole = std::abs(end - start) >= 360;
    if (!whole && (end - start) % 360 == 0) {
        // No wedge at all: its two radii are one line to the arc's point, nothing is filled.
        int ex, ey;
        ArcPoint(cx, cy, rx, ry, start, &ex, &ey);
        const int saved = State.write_mode;
        State.write_mode = COPY_PUT;
        StyledLine(cx, cy, ex, ey);
        State.write_mode = saved;
        return;
    }
    NormaliseAngles(&start, &end);
    if (whole) end = start + 360;
    static int points[2 * 370];
    int n = 0;
    if (!whole) {
        points[n++] = cx;
        points[n++] = cy;
    }
    // Chords that stay within a quarter of a pixel of the arc: the outline drawn over the
    // fill's edge leaves no gap between them.
    const double radius = std::max(std::max(rx, ry), 1);
    const int step = std::clamp(int(2 * std::sqrt(0.5 / radius) * 180 / kPi), 1, 15);
    for (int angle = start; angle < end; angle += step) {
        ArcPoint(cx, cy, rx, ry, angle, &points[n], &points[n + 1]);
        n += 2;
    }
    ArcPoint(cx, cy, rx, ry, end, &points[n], &points[n + 1]);
    n += 2;
    if (!FillPolygon(n / 2, points)) State.result = grNoScanMem;
    EllipseOutline(cx, cy, rx, ry, start, end, whole);
    if (!whole) {
        const int saved = State.write_mode;
        State.write_mode = COPY_PUT;
        int ex, ey;
        ArcPoint(cx, cy, rx, ry, start, &ex, &ey);
        StyledLine(cx, cy, ex, ey);
        ArcPoint(cx, cy, rx, ry, end, &ex, &ey);
        StyledLine(cx, cy, ex, ey);
        State.write_mode = saved;
    }
}

}  // namespace

void ellipse(int x, int y, int start, int end, int xradius, int yradius) {
    if (!State.active) return;
    const bool whole = std::abs(end - start) >= 360;
    NormaliseAngles(&start, &end);
    EllipseOutline(x + State.left, y + State.top, xradius, yradius, start, end, whole);
}

void circle(int x, int y, int radius) {
    ellipse(x, y, 0, 360, radius, AspectRadius(radius));
}

void arc(int x, int y, int start, int end, int radius) {
    ellipse(x, y, start, end, radius, AspectRadius(radius));
}

void pieslice(int x, int y, int start, int end, int radius) {
    Slice(x, y, start, end, radius, AspectRadius(radius));
}

void sector(int x, int y, int start, int end, int xradius, int yradius) {
    Slice(x, y, start, end, xradius, yradius);
}

void fillellipse(int x, int y, int xradius, int yradius) {
    if (!State.active) return;
    const int rx = std::clamp(std::abs(xradius), 0, kLargestRadius);
    const int ry = std::clamp(std::abs(yradius), 0, kLargestRadius);
    const int cx = x + State.left, cy = y + State.top;
    const int first = std::max(-ry, ClipTop() - cy), last = std::min(ry, ClipBottom() - cy);
    for (int dy = first; dy <= last; ++dy) {
        const double f = ry == 0 ? 1.0 : 1.0 - double(dy) * dy / (double(ry) * ry);
        const int half = int(std::floor(rx * std::sqrt(std::max(f, 0.0)) + 0.5));
        FillSpan(cy + dy, cx - half, cx + half);
    }
    EllipseOutline(cx, cy, rx, ry, 0, 360, true);
}

}  // namespace bgi
