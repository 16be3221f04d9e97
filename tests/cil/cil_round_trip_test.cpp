// HP-GL to CIL-5000 and back with the real program, labels drawn as strokes, DMP-51 output
// refused, and hostile statement files.
#include <gtest/gtest.h>

#include "support/round_trip.h"

namespace {

using namespace round_trip;

// Runs the whole program on small files in a temporary directory and judges the files it writes,
// its exit status and its messages. Drawings that pass through two roundings are compared as
// strokes with a tolerance built on this unit, while short CIL outputs are compared as exact text.
// The first two numbers given to setup_files are the input and output formats: 2 for HP-GL, 5 for
// CIL-5000 and 6 for DMP-51. The temporary directory has to exist before the input and setup files
// are written, since they are named without a path.
constexpr double cil_unit = 100;  // micrometres

// Takes the first list by value, so the setup arguments are appended to a copy and the caller's
// list stays as it was.
std::vector<std::string> with(std::vector<std::string> arguments, const std::vector<std::string>& more) {
    arguments.insert(arguments.end(), more.begin(), more.end());
    return arguments;
}

TEST(CilRoundTrip, HpglToCilAndBackKeepsTheDrawing) {
    TempDirectory directory;
    write_file("DRAW.HP", round_trip_hpgl());
    RunResult first = run_dravinox(with({"DRAW.HP", "OUT", "-W", "A", "0", "0", "200", "150", "-O", "N"},
                                        setup_files("H2C", {2, 5, 0, 5})));
    ASSERT_EQ(first.status, 0) << first.out;
    std::string cil = read_file("OUT.P00");
    // Searching backwards from position 0 can match just at the start, so this tests for a prefix.
    ASSERT_EQ(cil.rfind("SO;SP1;", 0), 0u) << cil.substr(0, 40);
    // Keeps the subtraction below from wrapping around on a shorter text; the expected ending has
    // nine characters.
    ASSERT_GE(cil.size(), 9u);
    EXPECT_EQ(cil.substr(cil.size() - 9), "MA0,0;PK;");
    std::vector<Shape> shapes = round_trip_shapes();
    std::vector<Stroke> cil_drawn = cil_strokes(cil);
    // The zero offset demands that the drawing lie where it was in the input, not merely that it
    // have the same shape.
    expect_strokes_match(cil_drawn, shapes, cil_unit, StrokePoint{});

    RunResult second = run_dravinox(with({"OUT.P00", "BACK", "-O", "N"}, setup_files("C2H", {5, 2, 0, 2})));
    ASSERT_EQ(second.status, 0) << second.out;
    std::vector<Stroke> strokes = hpgl_strokes_in_micrometres(read_file("BACK.HPN"));
    std::vector<Shape> cil_shapes = as_shapes(cil_drawn);
    // On the way back the drawing may be shifted as a whole, so the offset is worked out first.
    // Against the CIL strokes one unit is allowed; against the original drawing an HP unit is
    // added, because both conversions have rounded by then.
    expect_strokes_match(strokes, cil_shapes, cil_unit, alignment(strokes, cil_shapes));
    expect_strokes_match(strokes, shapes, cil_unit + hp_unit, alignment(strokes, shapes));
}

TEST(CilRoundTrip, CilToCilWritesTheSameStatements) {
    TempDirectory directory;
    // The text already has the writer's own form, with SO first, absolute coordinates and
    // MA0,0;PK; last, so the output can be compared character by character.
    const char* statements = "SO;SP1;MA100,200;DA300,200;DA300,150;SP2;MA400,400;DA450,440;MA0,0;PK;";
    write_file("DRAW.CIL", statements);
    RunResult run = run_dravinox(with({"DRAW.CIL", "OUT"}, setup_files("C2C", {5, 5, 0, 5})));
    ASSERT_EQ(run.status, 0) << run.out;
    // Between the same formats the drawing stays where it was.
    EXPECT_EQ(read_file("OUT.P00"), statements);
}

TEST(CilRoundTrip, LabelsAreDrawnAsStrokesWhateverTheTextVectorizing) {
    // CIL-5000 has no text of its own: a configuration that says NO (a hand-edited file; the
    // screens offer only YES) still gets its labels drawn.
    for (int vectorizing : {0, 1}) {  // YES, NO
        SCOPED_TRACE(vectorizing);
        TempDirectory directory;
        write_file("TEXT.HP", "IN;SP1;PU2000,2000;LBHI\x03;PU;");
        std::vector<std::string> files = setup_files("H2C", {2, 5, 0, 5});
        ConfigurationFile configuration = configuration_for(2, 5);
        configuration.output_coordinates = 0;
        configuration.text_vectorizing = vectorizing;
        // Written after setup_files, so that H2C.CFG holds this configuration when the program
        // starts.
        write_file("H2C.CFG", configuration.text());
        RunResult run = run_dravinox(with({"TEXT.HP", "OUT", "-W", "A", "0", "0", "200", "150", "-O", "N"}, files));
        ASSERT_EQ(run.status, 0) << run.out;
        std::vector<Stroke> strokes = cil_strokes(read_file("OUT.P00"));
        // H and I take at least four strokes, all near the label's place.
        EXPECT_GE(strokes.size(), 4u);
        // The strokes must lie within 20 mm to the right of the label's origin and 10 mm above it,
        // with one unit of rounding allowed to the left and below.
        for (const Stroke& stroke : strokes)
            for (const StrokePoint& p : stroke) {
                EXPECT_GE(p.x, 2000 * hp_unit - cil_unit);
                EXPECT_LE(p.x, 2000 * hp_unit + 20000);
                EXPECT_GE(p.y, 2000 * hp_unit - cil_unit);
                EXPECT_LE(p.y, 2000 * hp_unit + 10000);
            }
    }
}

TEST(CilRoundTrip, DmpOutputIsRefusedBeforeAnythingIsRead) {
    TempDirectory directory;
    write_file("DRAW.HP", round_trip_hpgl());
    // This text must survive the run, which shows that the refusal comes before the output file is
    // opened for writing.
    write_file("OUT.P00", "an earlier output");
    // The answers are yes, so the status of 1 cannot come from a question that was answered no.
    RunResult run = run_dravinox(with({"DRAW.HP", "OUT"}, setup_files("H2D", {2, 6, 0, 5})), "Y\nY\n");
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_NE(run.out.find("DMP-51: Not an output format"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("Reading"), std::string::npos) << run.out;
    EXPECT_EQ(read_file("OUT.P00"), "an earlier output");
}

TEST(CilRoundTrip, DmpInputInThousandthsOfAnInch) {
    TempDirectory directory;
    write_file("DRAW.DMP", "SP1;MA1000,1000;DA2000,1000;MA0,0;");
    RunResult run = run_dravinox(with({"DRAW.DMP", "OUT", "-W", "A", "0", "0", "200", "150", "-O", "N"},
                                      setup_files("D2C", {6, 5, 0, 5})));
    ASSERT_EQ(run.status, 0) << run.out;
    // 1000 thousandths of an inch are 25.4 mm.
    EXPECT_EQ(read_file("OUT.P00"), "SO;SP1;MA254,254;DA508,254;MA0,0;PK;");
}

TEST(CilRoundTrip, HostileStatementsEndWithAnAnswerNotACrash) {
    TempDirectory directory;
    std::string text = "SP1;MA10,10;DA20,20;";
    text += "DA" + std::string(400, '7') + ";";                 // one overlong statement
    text += "MA1,2,3,4,5,6,7,8,9,10;";                           // nine parameters
    // With bit 7 cleared the first two bytes become 00 and 7F, which stand in front of the DA.
    text += std::string("\x80\xFF\xC4\xC1") + "100,100;";         // bit 7 set: "DA100,100"
    text += "DA99999999999999999999,-99999999999999999999;";     // wrapped to 16 bits
    text += "##;#;$$$;;;,,,;" + std::string(3000, ',') + ";";   // repeats and separators
    // The literal is split because D, A and 7 are hexadecimal digits and would otherwise be read
    // as part of the escape.
    text += "MA5,5;\x1A" "DA7,7;";                               // Ctrl-Z in the middle
    write_file("NOISE.CIL", text);
    std::string yes;
    // The run has to get through the whole text on yes answers and still end with status 0.
    for (int i = 0; i < 50; ++i) yes += "Y\n";
    RunResult run = run_dravinox(with({"NOISE.CIL", "BACK", "-O", "N"}, setup_files("C2H", {5, 2, 0, 2})), yes);
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("Syntax error"), std::string::npos) << run.out;
    // Another output name keeps this run apart from the file the first one wrote.
    RunResult refused = run_dravinox(with({"NOISE.CIL", "REFUSED", "-O", "N"}, setup_files("C2H", {5, 2, 0, 2})), "N\n");
    EXPECT_EQ(refused.status, 1) << refused.out;
}

}  // namespace
