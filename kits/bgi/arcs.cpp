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
    return int((long(radius) * xasp + yasp / 2) / yasp);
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

// The pixels of an ellipse centred on (cx, cy), screen coordinates, one quadrant at a time
// mirrored (the midpoint method); with `whole` every pixel, else those whose angle lies in
// start .. end.
void EllipsePixels(int cx, int cy, int rx, int ry, int start, int end, bool whole) {
    rx = std::clamp(rx, 0, kLargestRadius);
    ry = std::clamp(ry, 0, kLargestRadius);
    auto plot = [&](int dx, int dy) {
        if (!whole) {
            double angle = std::atan2(-double(dy) * std::max(rx, 1), double(dx) * std::max(ry, 1));
            angle = angle * 180 / kPi;
            if (angle < 0) angle += 360;
            if (!Within(angle, start, end)) return;
        }
        PlotClipped(cx + dx, cy + dy, State.colour);
    };
    auto plot4 = [&](int x, int y) {
        plot(x, y);
        if (x != 0) plot(-x, y);
        if (y != 0) plot(x, -y);
        if (x != 0 && y != 0) plot(-x, -y);
    };
    const double a2 = double(rx) * rx, b2 = double(ry) * ry;
    int x = 0, y = ry;
    double p = b2 - a2 * ry + a2 / 4;
    while (b2 * x < a2 * y) {
        plot4(x, y);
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
        plot4(x, y);
        --y;
        if (p > 0) {
            p += a2 * (1 - 2 * y);
        } else {
            ++x;
            p += b2 * (2 * x) + a2 * (1 - 2 * y);
        }
    }
}

void EllipseOutline(int cx, int cy, int rx, int ry, int start, int end, bool whole) {
    ega::SetFunction(0);
    EllipsePixels(cx, cy, rx, ry, start, end, whole);
    if (State.thickness == THICK_WIDTH) {
        EllipsePixels(cx, cy, rx - 1, ry - 1, start, end, whole);
        EllipsePixels(cx, cy, rx + 1, ry + 1, start, end, whole);
    }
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
    const bool whole = start == end || std::abs(end - start) >= 360;
    NormaliseAngles(&start, &end);
    if (whole) end = start + 360;
    const int cx = x + State.left, cy = y + State.top;
    static int points[2 * 370];
    int n = 0;
    if (!whole) {
        points[n++] = cx;
        points[n++] = cy;
    }
    for (int angle = start; angle < end; ++angle)
        ArcPoint(cx, cy, rx, ry, angle, &points[n], &points[n + 1]), n += 2;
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
