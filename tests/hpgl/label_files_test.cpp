// Labels of HP-GL files written by other programs (gnuplot axis labels, a plotutils page of
// the plotter's stick font) come out where the input puts them, relative to the drawing:
// written back as LB at the same place, and drawn by the vectorizer from that place.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "config/configuration.h"
#include "drawing/stroke_font.h"
#include "hpgl/reader.h"
#include "support/label_runs.h"
#include "support/run_binary.h"
#include "support/stroke_set.h"
#include "support/temp_dir.h"

namespace {

constexpr double hp_unit = 24.88;

std::string fixture(const std::string& name) {
    return read_file(std::string(DRAVINOX_SOURCE_DIR) + "/tests/hpgl/fixtures/" + name);
}

struct Label {
    StrokePoint at;
    std::string text;
    double width = 2850, height = 3750;  // um, as the last SI before it says
    double run = 1, rise = 0;
};

// The labels of an HP-GL file with the start of each in plotter units: enough of HP-GL for the
// fixtures and for our own output (IN, IP, SC, PA, PU, PD, SI, DI, DT, LB).
class LabelScanner {
public:
    LabelScanner(const std::string& text, StrokePoint p1, StrokePoint p2) : text_(text), p1_(p1), p2_(p2), in_p1_(p1), in_p2_(p2) {}

    std::vector<Label> scan() {
        while (at_ < text_.size()) {
            unsigned char c = static_cast<unsigned char>(text_[at_]);
            if (c == 27) {
                std::size_t colon = text_.find(':', at_);
                bool with_parameters = at_ + 2 < text_.size() && std::string("@HIMNPQST").find(text_[at_ + 2]) != std::string::npos;
                at_ = with_parameters && colon != std::string::npos ? colon + 1 : at_ + 3;
            } else if (c >= 'A' && c <= 'Z' && at_ + 1 < text_.size() && text_[at_ + 1] >= 'A' && text_[at_ + 1] <= 'Z') {
                std::string mnemonic = text_.substr(at_, 2);
                at_ += 2;
                execute(mnemonic);
            } else {
                ++at_;
            }
        }
        return labels_;
    }

private:
    std::vector<double> parameters() {
        std::vector<double> values;
        while (at_ < text_.size()) {
            char c = text_[at_];
            if ((c >= 'A' && c <= 'Z') || c == 27) break;
            if (c == ';') {
                ++at_;
                break;
            }
            if ((c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.') {
                char* end = nullptr;
                values.push_back(std::strtod(text_.c_str() + at_, &end));
                at_ = static_cast<std::size_t>(end - text_.c_str());
            } else {
                ++at_;
            }
        }
        return values;
    }

    void execute(const std::string& m) {
        if (m == "LB") {
            std::size_t end = text_.find(static_cast<char>(terminator_), at_);
            if (end == std::string::npos) end = text_.size();
            Label label = state_;
            label.at = current_;
            label.text = text_.substr(at_, end - at_);
            labels_.push_back(label);
            at_ = end + 1;
            return;
        }
        if (m == "DT") {
            if (at_ < text_.size()) terminator_ = static_cast<unsigned char>(text_[at_++]);
            return;
        }
        std::vector<double> v = parameters();
        if (m == "IN") {
            p1_ = in_p1_;
            p2_ = in_p2_;
            scaling_ = false;
        } else if (m == "IP" && v.size() >= 4) {
            p1_ = {v[0], v[1]};
            p2_ = {v[2], v[3]};
        } else if (m == "SC") {
            scaling_ = v.size() >= 4;
            if (scaling_) window_ = {v[0], v[1], v[2], v[3]};
        } else if ((m == "PA" || m == "PU" || m == "PD") && v.size() >= 2) {
            std::size_t last = v.size() / 2 * 2;  // a lone x at the end moves nothing
            double x = v[last - 2], y = v[last - 1];
            if (scaling_) {
                x = p1_.x + std::trunc(x - window_[0]) * (p2_.x - p1_.x) / (window_[1] - window_[0]);
                y = p1_.y + std::trunc(y - window_[2]) * (p2_.y - p1_.y) / (window_[3] - window_[2]);
            }
            current_ = {x, y};
        } else if (m == "SI" && v.size() >= 2) {
            state_.width = v[0] * 10000;
            state_.height = v[1] * 10000;
        } else if (m == "DI" && v.size() >= 2) {
            state_.run = v[0];
            state_.rise = v[1];
        }
    }

    const std::string& text_;
    std::size_t at_ = 0;
    StrokePoint p1_, p2_, in_p1_, in_p2_;
    bool scaling_ = false;
    std::vector<double> window_ = {0, 1, 0, 1};
    StrokePoint current_;
    unsigned char terminator_ = 3;
    Label state_;
    std::vector<Label> labels_;
};

// P1 and P2 of HP 75xx on metric A4, in plotter units.
void a4_scaling_points(StrokePoint& p1, StrokePoint& p2) {
    Point low, high;
    default_scaling_points(format_hp75xx, paper_a4, low, high);
    p1 = {low.x / hp_unit, low.y / hp_unit};
    p2 = {high.x / hp_unit, high.y / hp_unit};
}

void expect_labels_where_the_input_puts_them(const std::string& name) {
    TempDirectory directory;
    std::string input = fixture(name);
    ASSERT_FALSE(input.empty()) << name;
    StrokePoint p1, p2;
    a4_scaling_points(p1, p2);
    std::vector<Label> wanted = LabelScanner(input, p1, p2).scan();
    ASSERT_FALSE(wanted.empty()) << name;

    std::string written_output = convert_labels(input, false);
    std::vector<Label> written = LabelScanner(written_output, p1, p2).scan();
    ASSERT_EQ(written.size(), wanted.size()) << name;

    // The drawing may be moved onto the paper: its first stroke tells by how much.
    StrokeReadingOptions options;
    options.p1 = p1;
    options.p2 = p2;
    std::vector<Stroke> input_strokes = read_strokes(input, options);
    std::vector<Stroke> output_strokes = read_strokes(written_output);
    ASSERT_FALSE(input_strokes.empty());
    ASSERT_FALSE(output_strokes.empty());
    double shift_x = output_strokes[0][0].x - input_strokes[0][0].x;
    double shift_y = output_strokes[0][0].y - input_strokes[0][0].y;
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        EXPECT_EQ(written[i].text, wanted[i].text) << name << " label " << i;
        EXPECT_NEAR(written[i].at.x, wanted[i].at.x + shift_x, 2) << name << " label " << i;
        EXPECT_NEAR(written[i].at.y, wanted[i].at.y + shift_y, 2) << name << " label " << i;
    }

    // Vectorized, the first stroke of each label's first visible character starts where that
    // character's first grid point lies, seen from the label's start.
    std::vector<Stroke> drawn = read_strokes(convert_labels(input, true));
    std::size_t checked = 0;
    for (const Label& label : written) {
        double length = std::hypot(label.run, label.rise);
        double cosine = label.run / length, sine = label.rise / length;
        double spacing = std::trunc(1.5 * label.width);
        double unit_x = std::round(label.width / 4), unit_y = std::round(label.height / 6);
        for (std::size_t k = 0; k < label.text.size(); ++k) {
            const uint8_t* glyph = glyph_strokes(static_cast<uint8_t>(label.text[k]));
            if (glyph == nullptr || glyph[0] == 0) continue;
            double b = glyph[2] * unit_x + k * spacing, a = (glyph[3] - 2) * unit_y;
            StrokePoint expected{label.at.x + (b * cosine - a * sine) / hp_unit,
                                 label.at.y + (b * sine + a * cosine) / hp_unit};
            bool found = false;
            for (const Stroke& stroke : drawn)
                found = found || (std::fabs(stroke[0].x - expected.x) <= 2 && std::fabs(stroke[0].y - expected.y) <= 2);
            EXPECT_TRUE(found) << name << " \"" << label.text << "\" at " << label.at.x << "," << label.at.y;
            ++checked;
            break;
        }
    }
    EXPECT_GT(checked, 0u);
}

}  // namespace

TEST(HpglLabelFiles, GnuplotAxisLabelsStayAtTheirTicks) { expect_labels_where_the_input_puts_them("gnuplot_lines.hpgl"); }

TEST(HpglLabelFiles, PlotutilsStickFontPageKeepsEveryCharacterInItsCell) {
    expect_labels_where_the_input_puts_them("plotutils_stick_font.hpgl");
}
