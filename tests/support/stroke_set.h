/*
 * Scans plot text once from front to back and hands two-letter commands to handlers that consume
 * their own parameters. The handlers share the pen state, the coordinate mode, the scaling and the
 * current position, so the order of commands decides where a point lands. Points gather in one
 * growing stroke while the pen is down; lifting the pen or selecting another closes it and adds it
 * to the result. Two such results can then be paired stroke by stroke within a tolerance, which
 * leaves the unmatched ones of either side for a test to print.
 */
#pragma once
// An independent reading of HP-GL for the tests: the pen-down strokes of a plot file as
// polylines in plotter units. It knows IN, DF, IP, SC, PA, PR, PD, PU, AA, AR, CI, EA, ER,
// SP and skips label texts and device-control sequences, so files from other programs and
// our own output can be compared by what they draw. An arc contributes its end point.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

struct StrokePoint {
    double x = 0;
    double y = 0;
};
using Stroke = std::vector<StrokePoint>;

struct StrokeReadingOptions {
    // P1 and P2 in plotter units after IN (the plotter's defaults for its paper).
    StrokePoint p1{0, 0};
    StrokePoint p2{10000, 7500};
};

// Keeps a reference to the text, so the string must outlive the reader. It serves a single pass:
// read() rewinds neither the position nor the collected strokes.
class StrokeReader {
public:
    explicit StrokeReader(const std::string& text, StrokeReadingOptions options = {})
        : text_(text), options_(options) {
        reset_scaling_points();
    }

    std::vector<Stroke> read() {
        while (position_ < text_.size()) {
            unsigned char c = static_cast<unsigned char>(text_[position_]);
            if (c == 27) {
                skip_escape();
                continue;
            }
            // Two capitals in a row start a command. Other bytes, such as separators and line
            // ends, are stepped over one at a time.
            if (c >= 'A' && c <= 'Z' && position_ + 1 < text_.size() && text_[position_ + 1] >= 'A' &&
                text_[position_ + 1] <= 'Z') {
                std::string mnemonic = text_.substr(position_, 2);
                position_ += 2;
                execute(mnemonic);
                continue;
            }
            ++position_;
        }
        // The text may end with the pen still down, so the unfinished stroke is kept, even as a
        // single dot.
        end_stroke(true);
        return strokes_;
    }

private:
    const std::string& text_;
    StrokeReadingOptions options_;
    std::size_t position_ = 0;
    std::vector<Stroke> strokes_;
    Stroke stroke_;
    bool pen_down_ = false;
    bool relative_ = false;
    bool scaling_ = false;
    // Mapping uses these at the moment a point is converted, so an IP after SC shifts the scaled
    // points that follow.
    StrokePoint p1_, p2_;
    // In the order of SC's parameters: x at P1, x at P2, y at P1, y at P2.
    double window_[4] = {};
    StrokePoint current_;
    // The last coordinate pair in the units it was given in, with relative steps already added.
    StrokePoint user_;
    unsigned char terminator_ = 3;

    void reset_scaling_points() {
        p1_ = options_.p1;
        p2_ = options_.p2;
    }

    void skip_escape() {
        ++position_;
        if (position_ < text_.size() && text_[position_] == '.') ++position_;
        if (position_ >= text_.size()) return;
        char selector = text_[position_++];
        // These selectors carry parameters that run up to a colon, which is skipped too. The
        // position can end up past the text, which the bounds checks of the loops allow for.
        if (std::string("@HIMNPQST").find(selector) != std::string::npos) {
            while (position_ < text_.size() && text_[position_] != ':') ++position_;
            ++position_;
        }
    }

    // Numbers up to the next letter or the end of the command.
    std::vector<double> parameters() {
        std::vector<double> values;
        std::string number;
        auto flush = [&] {
            if (!number.empty() && number != "+" && number != "-") values.push_back(std::atof(number.c_str()));
            number.clear();
        };
        while (position_ < text_.size()) {
            char c = text_[position_];
            // The letter is left unread because it begins the next command; a semicolon is
            // consumed.
            if ((c >= 'A' && c <= 'Z') || c == 27) break;
            ++position_;
            if (c == ';') break;
            // A sign also separates numbers: "10-5" gives 10 and -5.
            if ((c == '+' || c == '-') && !number.empty()) flush();
            if ((c >= '0' && c <= '9') || c == '.' || c == '+' || c == '-') number += c;
            else if (c == ',' || c == ' ') flush();
        }
        flush();
        return values;
    }

    // Label text can contain capitals that look like commands, so it is passed over up to and
    // including the terminator, without moving the pen.
    void skip_label() {
        while (position_ < text_.size() && static_cast<unsigned char>(text_[position_]) != terminator_) ++position_;
        ++position_;
    }

    // Scaled input loses the fraction of its distance from the window's origin. With SC0,100,0,100
    // and P1, P2 at (0,0) and (10000,7500), the point (50.7,20) becomes (5000,1500). The divisors
    // cannot be zero, because SC turns scaling on only for a window with different limits on both
    // axes.
    StrokePoint to_plotter(double x, double y) const {
        if (!scaling_) return {x, y};
        x = std::trunc(x - window_[0]);
        y = std::trunc(y - window_[2]);
        return {p1_.x + x * (p2_.x - p1_.x) / (window_[1] - window_[0]),
                p1_.y + y * (p2_.y - p1_.y) / (window_[3] - window_[2])};
    }

    // Lengths take the x scale alone, even where the y scale differs.
    double length_to_plotter(double v) const {
        if (!scaling_) return v;
        return std::trunc(v) * (p2_.x - p1_.x) / (window_[1] - window_[0]);
    }

    // A single point is a dot when the pen was lowered and raised in place, but merely a leftover
    // start when a pen change or a circle interrupts the stroke; the caller says which.
    void end_stroke(bool keep_single_point) {
        if (stroke_.size() > 1 || (stroke_.size() == 1 && keep_single_point)) strokes_.push_back(stroke_);
        stroke_.clear();
    }

    void move_to(StrokePoint p) {
        current_ = p;
        if (pen_down_) stroke_.push_back(p);
    }

    void coordinate_list() {
        std::vector<double> v = parameters();
        // An odd last value has no partner and is ignored.
        for (std::size_t i = 0; i + 1 < v.size(); i += 2) {
            double x = v[i], y = v[i + 1];
            if (relative_) {
                // Under scaling, relative steps add up in user units, since the plotter position
                // has already lost its fractions. Two steps of 0.5 from 0 thus reach 1 instead of
                // staying at 0.
                if (scaling_) {
                    x += user_.x;
                    y += user_.y;
                } else {
                    x += current_.x;
                    y += current_.y;
                }
            }
            user_ = {x, y};
            move_to(to_plotter(x, y));
        }
    }

    void arc(bool relative) {
        std::vector<double> v = parameters();
        if (v.size() < 3) return;
        double cx = v[0], cy = v[1];
        if (relative) {
            cx += scaling_ ? user_.x : current_.x;
            cy += scaling_ ? user_.y : current_.y;
        }
        StrokePoint centre = to_plotter(cx, cy);
        double sweep = v[2];
        StrokePoint end = current_;
        // A whole number of turns returns to the start exactly, without rounding from the
        // trigonometry. Otherwise the start is rotated about the centre: from (100,0) around
        // (0,0), a sweep of 90 ends at (0,100).
        if (std::fmod(sweep, 360.0) != 0) {
            double angle = std::atan2(current_.y - centre.y, current_.x - centre.x) + sweep * M_PI / 180;
            double r = std::hypot(current_.x - centre.x, current_.y - centre.y);
            end = {centre.x + r * std::cos(angle), centre.y + r * std::sin(angle)};
        }
        move_to(end);
    }

    void circle() {
        std::vector<double> v = parameters();
        if (v.empty()) return;
        double r = length_to_plotter(v[0]);
        bool was_down = pen_down_;
        end_stroke(false);
        StrokePoint start{current_.x + r, current_.y};
        // A circle is recorded as its rightmost point twice, whether the pen is up or down: centre
        // (100,50) with radius 10 gives (110,50),(110,50). The current position stays at the
        // centre, and a lowered pen resumes from there.
        strokes_.push_back({start, start});
        if (was_down) stroke_.push_back(current_);
    }

    void rectangle(bool relative) {
        std::vector<double> v = parameters();
        if (v.size() < 2) return;
        double x = v[0], y = v[1];
        if (relative) {
            x += scaling_ ? user_.x : current_.x;
            y += scaling_ ? user_.y : current_.y;
        }
        StrokePoint c = relative && !scaling_ ? StrokePoint{x, y} : to_plotter(x, y);
        StrokePoint s = current_;
        // With the pen down the corners join the running stroke, which already ends at the current
        // position. With the pen up the outline becomes a stroke of its own: from (0,0) to the
        // corner (100,50) it is (0,0),(100,0),(100,50),(0,50),(0,0). The current position does not
        // change either way.
        bool own = !pen_down_;
        if (own) stroke_ = {s};
        for (StrokePoint p : {StrokePoint{c.x, s.y}, c, StrokePoint{s.x, c.y}, s}) stroke_.push_back(p);
        if (own) end_stroke(true);
    }

    void execute(const std::string& m) {
        if (m == "PA" || m == "PR") {
            relative_ = m == "PR";
            coordinate_list();
        } else if (m == "PD") {
            // move_to adds only destinations, so the starting point is put in here. A repeated PD
            // continues the same stroke.
            if (!pen_down_) stroke_ = {current_};
            pen_down_ = true;
            coordinate_list();
        } else if (m == "PU") {
            // The stroke is closed before the coordinates are read, so the moves that follow do
            // not become part of it.
            if (pen_down_) end_stroke(true);
            pen_down_ = false;
            coordinate_list();
        } else if (m == "AA" || m == "AR") {
            arc(m == "AR");
        } else if (m == "CI") {
            circle();
        } else if (m == "EA" || m == "ER") {
            rectangle(m == "ER");
        } else if (m == "SP") {
            parameters();
            // A pen change splits the line: the part drawn so far is stored, and the next part
            // starts at the same point.
            end_stroke(false);
            if (pen_down_) stroke_ = {current_};
        } else if (m == "IN") {
            parameters();
            if (pen_down_) end_stroke(true);
            pen_down_ = false;
            relative_ = false;
            scaling_ = false;
            reset_scaling_points();
        } else if (m == "DF") {
            parameters();
            relative_ = false;
            scaling_ = false;
            terminator_ = 3;
        } else if (m == "IP") {
            std::vector<double> v = parameters();
            // Four values set both points and none restores the defaults; one to three change
            // nothing.
            if (v.size() >= 4) {
                p1_ = {v[0], v[1]};
                p2_ = {v[2], v[3]};
            } else if (v.empty()) {
                reset_scaling_points();
            }
        } else if (m == "SC") {
            std::vector<double> v = parameters();
            // SC without four values, or with equal limits on an axis, turns scaling off.
            scaling_ = v.size() >= 4 && v[0] != v[1] && v[2] != v[3];
            if (scaling_) std::copy(v.begin(), v.begin() + 4, window_);
        } else if (m == "LB") {
            skip_label();
        } else if (m == "DT") {
            // The terminator is taken as a raw byte, because parameters() would stop at a letter
            // or swallow a semicolon.
            if (position_ < text_.size()) terminator_ = static_cast<unsigned char>(text_[position_++]);
        } else {
            parameters();
        }
    }
};

inline std::vector<Stroke> read_strokes(const std::string& text, StrokeReadingOptions options = {}) {
    return StrokeReader(text, options).read();
}

// Strokes that appear in one set and have no partner in the other, every coordinate of a
// partner within tolerance plotter units. Order does not matter.
struct StrokeDifference {
    std::vector<Stroke> only_in_first;
    std::vector<Stroke> only_in_second;
    bool empty() const { return only_in_first.empty() && only_in_second.empty(); }
};

// Each stroke of the first set claims the first free match in the second, so duplicates must occur
// equally often in both. Points are compared in drawing order, and a reversed stroke does not
// match unless it reads the same within tolerance. A difference equal to the tolerance still
// passes: with 1, x values 10 and 11 match.
inline StrokeDifference compare_strokes(const std::vector<Stroke>& first, const std::vector<Stroke>& second,
                                        double tolerance) {
    auto close = [&](const Stroke& a, const Stroke& b) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (std::fabs(a[i].x - b[i].x) > tolerance || std::fabs(a[i].y - b[i].y) > tolerance) return false;
        return true;
    };
    StrokeDifference difference;
    std::vector<bool> used(second.size(), false);
    for (const Stroke& a : first) {
        bool found = false;
        for (std::size_t j = 0; j < second.size() && !found; ++j) {
            if (!used[j] && close(a, second[j])) used[j] = found = true;
        }
        if (!found) difference.only_in_first.push_back(a);
    }
    for (std::size_t j = 0; j < second.size(); ++j)
        if (!used[j]) difference.only_in_second.push_back(second[j]);
    return difference;
}

inline std::string describe_stroke(const Stroke& stroke) {
    std::string text;
    for (const StrokePoint& p : stroke) text += "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
    return text;
}
