// strokegen OUT.cpp FONT.jhf x 10
//
// Writes the drawing library's ten stroked fonts (font numbers 1-10, in the order given)
// from Hershey fonts in James Hurt's format: each glyph is a number (5 columns), a vertex
// count (3 columns) and that many coordinate pairs, letters offset from "R", the first pair
// the glyph's left and right edges and " R" lifting the pen; a long glyph goes on over
// following lines. The files hold printable ASCII from the blank on, in order. Four box
// characters of code page 437 (C4h, CDh, B3h, BAh) get strokes of our own, one character
// wide or a cell high, so frames written in those codes still join up.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kAsciiGlyphs = 95;  // blank to tilde
constexpr int kPenUp = -128;

struct Glyph {
    int left = 0, right = 0;
    std::vector<int> points;  // x, y pairs; kPenUp, kPenUp between strokes
};

[[noreturn]] void Fail(const std::string& message) {
    std::fprintf(stderr, "strokegen: %s\n", message.c_str());
    std::exit(1);
}

std::vector<Glyph> ReadFont(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) Fail("cannot read " + path);
    std::stringstream whole;
    whole << in.rdbuf();
    const std::string text = whole.str();
    std::vector<Glyph> glyphs;
    size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && (text[at] == '\n' || text[at] == '\r')) ++at;
        if (at + 8 > text.size()) break;
        const int count = std::atoi(text.substr(at + 5, 3).c_str());
        at += 8;
        std::string pairs;
        while (pairs.size() < size_t(count) * 2 && at < text.size()) {
            if (text[at] != '\n' && text[at] != '\r') pairs += text[at];
            ++at;
        }
        if (count < 1 || pairs.size() != size_t(count) * 2) Fail("a glyph is cut short in " + path);
        Glyph g;
        g.left = pairs[0] - 'R';
        g.right = pairs[1] - 'R';
        for (int i = 1; i < count; ++i) {
            if (pairs[size_t(2 * i)] == ' ' && pairs[size_t(2 * i + 1)] == 'R') {
                g.points.push_back(kPenUp);
                g.points.push_back(kPenUp);
            } else {
                g.points.push_back(pairs[size_t(2 * i)] - 'R');
                g.points.push_back(pairs[size_t(2 * i + 1)] - 'R');
            }
        }
        glyphs.push_back(g);
    }
    if (glyphs.size() < size_t(kAsciiGlyphs)) Fail(path + " has fewer than 95 glyphs");
    glyphs.resize(kAsciiGlyphs);
    return glyphs;
}

// A glyph's strokes as lists of points, and back.
using Point = std::pair<int, int>;
std::vector<std::vector<Point>> Strokes(const Glyph& g) {
    std::vector<std::vector<Point>> strokes(1);
    for (size_t i = 0; i + 1 < g.points.size(); i += 2) {
        if (g.points[i] == kPenUp) {
            if (!strokes.back().empty()) strokes.emplace_back();
            continue;
        }
        strokes.back().push_back({g.points[i], g.points[i + 1]});
    }
    if (strokes.back().empty()) strokes.pop_back();
    return strokes;
}

void SetStrokes(Glyph* g, const std::vector<std::vector<Point>>& strokes) {
    g->points.clear();
    for (size_t s = 0; s < strokes.size(); ++s) {
        if (s > 0) {
            g->points.push_back(kPenUp);
            g->points.push_back(kPenUp);
        }
        for (const Point& p : strokes[s]) {
            g->points.push_back(p.first);
            g->points.push_back(p.second);
        }
    }
}

// The designs leave some strokes ending a unit or two short of the stroke they meet, which
// at large sizes opens a gap a flood fill runs through. Each such end is joined to the
// nearest point of that stroke (a vertex, or one put into the segment there), so outlines
// close as drawn lettering does.
constexpr double kJoinDistance = 2.0;

bool JoinOneEnd(std::vector<std::vector<Point>>* strokes) {
    auto& all = *strokes;
    for (size_t s = 0; s < all.size(); ++s) {
        if (all[s].size() < 2) continue;
        for (int end = 0; end < 2; ++end) {
            const Point p = end == 0 ? all[s].front() : all[s].back();
            bool touching = false;
            double best = kJoinDistance + 1;
            size_t best_stroke = 0, best_segment = 0;
            double best_x = 0, best_y = 0;
            for (size_t t = 0; t < all.size() && !touching; ++t) {
                for (size_t i = 0; i < all[t].size(); ++i) {
                    // Its own neighbouring points do not count.
                    const size_t from_end = end == 0 ? i : all[s].size() - 1 - i;
                    if (t == s && from_end < 2) continue;
                    if (all[t][i] == p) touching = true;
                }
                for (size_t i = 0; i + 1 < all[t].size() && !touching; ++i) {
                    const size_t from_end = end == 0 ? i : all[s].size() - 2 - i;
                    if (t == s && from_end < 2) continue;
                    const double ax = all[t][i].first, ay = all[t][i].second;
                    const double bx = all[t][i + 1].first, by = all[t][i + 1].second;
                    const double dx = bx - ax, dy = by - ay, length2 = dx * dx + dy * dy;
                    double u =
                        length2 == 0 ? 0 : ((p.first - ax) * dx + (p.second - ay) * dy) / length2;
                    u = std::clamp(u, 0.0, 1.0);
                    const double qx = ax + u * dx, qy = ay + u * dy;
                    const double d = std::hypot(qx - p.first, qy - p.second);
                    if (d < best) {
                        best = d;
                        best_stroke = t;
                        best_segment = i;
                        best_x = qx;
                        best_y = qy;
                    }
                }
            }
            if (touching || best > kJoinDistance) continue;
            auto& target = all[best_stroke];
            const Point a = target[best_segment], b = target[best_segment + 1];
            Point q{int(std::lround(best_x)), int(std::lround(best_y))};
            if (std::hypot(best_x - a.first, best_y - a.second) <= 0.5) q = a;
            if (std::hypot(best_x - b.first, best_y - b.second) <= 0.5) q = b;
            if (q != a && q != b) target.insert(target.begin() + long(best_segment) + 1, q);
            if (q == p) continue;
            if (end == 0) {
                all[s].insert(all[s].begin(), q);
            } else {
                all[s].push_back(q);
            }
            return true;
        }
    }
    return false;
}

void CloseOutlines(Glyph* g) {
    auto strokes = Strokes(*g);
    for (int round = 0; round < 64 && JoinOneEnd(&strokes); ++round) {
    }
    SetStrokes(g, strokes);
}

// Vertical extent of the glyph strokes: the least and greatest y.
void Extent(const Glyph& g, int* low, int* high) {
    for (size_t i = 0; i + 1 < g.points.size(); i += 2) {
        if (g.points[i] == kPenUp) continue;
        *low = std::min(*low, g.points[i + 1]);
        *high = std::max(*high, g.points[i + 1]);
    }
}

// Our box strokes: single and double horizontal lines across the width of "M", single and
// double vertical lines through the whole cell, from the cap line to below the baseline.
void AddBoxGlyphs(std::vector<Glyph>* glyphs, int top, int bottom) {
    const Glyph& m = (*glyphs)['M' - ' '];
    const int half = (m.right - m.left) / 2;
    const int middle = (top + bottom) / 2;
    Glyph single{-half, half, {-half, middle - 1, half, middle - 1}};
    Glyph twin{
        -half,
        half,
        {-half, middle - 3, half, middle - 3, kPenUp, kPenUp, -half, middle + 1, half, middle + 1}};
    Glyph bar{-half, half, {0, top, 0, bottom}};
    Glyph twin_bar{-half, half, {-2, top, -2, bottom, kPenUp, kPenUp, 2, top, 2, bottom}};
    glyphs->push_back(single);    // C4h
    glyphs->push_back(twin);      // CDh
    glyphs->push_back(bar);       // B3h
    glyphs->push_back(twin_bar);  // BAh
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 12) Fail("usage: strokegen OUT.cpp FONT1.jhf ... FONT10.jhf");
    std::string out =
        "// Made by tools/strokegen from the Hershey fonts (hershey-fonts-data); do not edit.\n"
        "#include \"kits/bgi/stroke_fonts.h\"\n\nnamespace bgi {\n\n";
    std::string table = "const StrokeFont kStrokeFonts[kStrokeFontCount] = {\n";
    for (int f = 0; f < 10; ++f) {
        std::vector<Glyph> glyphs = ReadFont(argv[f + 2]);
        for (Glyph& g : glyphs) CloseOutlines(&g);
        int cap_top = 127, baseline = -127, low = 127, high = -127;
        Extent(glyphs['H' - ' '], &cap_top, &baseline);
        for (const Glyph& g : glyphs) Extent(g, &low, &high);
        AddBoxGlyphs(&glyphs, cap_top, high);
        std::string data, starts;
        size_t length = 0;
        for (const Glyph& g : glyphs) {
            starts += std::to_string(length) + ", ";
            data += std::to_string(g.left) + ", " + std::to_string(g.right) + ", ";
            for (int v : g.points) data += std::to_string(v) + ", ";
            length += 2 + g.points.size();
            data += "\n";
        }
        starts += std::to_string(length);
        out += "static const int8_t kFont" + std::to_string(f + 1) + "[] = {\n" + data + "};\n\n";
        const std::string name = argv[f + 2];
        const std::string base = name.substr(name.find_last_of('/') + 1);
        table += "    {\"" + base + "\", " + std::to_string(cap_top) + ", " +
                 std::to_string(baseline) + ", " + std::to_string(high) + ", {" + starts +
                 "}, kFont" + std::to_string(f + 1) + "},\n";
    }
    out += table + "};\n\n}  // namespace bgi\n";
    std::ofstream file(argv[1], std::ios::binary);
    file << out;
    if (!file) Fail(std::string("cannot write ") + argv[1]);
    return 0;
}
