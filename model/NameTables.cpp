/*
 * Builds the name tables shown for control functions and message numbers. The per-mode DAW button
 * names, the HUI names, the note names and the controller names are computed at compile time by
 * chaining a TableBuilder. Its checks turn an overlong name, an index out of range or two texts
 * for one entry into a build error. The program and pitch-bend tables are ordinary storage, empty
 * until fillProgramAndPitchBendNames puts "--" into every entry. msgTypeNameTables lists the four
 * tables in MsgType index order, and nameAt reads any of them by index.
 */
#include "model/NameTables.h"

#include "common/Predicates.h"

#include <algorithm>

namespace
{
    /** Appends texts and numbers to one field at compile time; a text that would not leave
        room for the terminating NUL stops the build. */
    struct FieldWriter final
    {
        NameField& field;
        std::size_t length = 0;

        constexpr FieldWriter& operator<< (char c)
        {
            // A throw reached during constant evaluation makes the expression non-constant, so in
            // the constexpr tables this check fails the build. The table starts zeroed, so
            // characters left untouched after a text stay 0.
            if (length >= (std::size_t) maxNameLength)
                throw "a name is longer than its field allows";

            field[length++] = c;
            return *this;
        }

        constexpr FieldWriter& operator<< (const char* text)
        {
            for (; *text != 0; ++text)
                *this << *text;

            return *this;
        }

        constexpr FieldWriter& operator<< (int number)
        {
            // The sign is written first; makeNoteNames relies on this for octave -1.
            if (number < 0)
            {
                *this << '-';
                number = -number;
            }

            // Ten digits hold any non-negative int. They are collected lowest first and written
            // back in reverse, so 127 is gathered as 7, 2, 1 and written as "127".
            char digits[10] {};
            int numDigits = 0;

            // A do-while loop, so that 0 still writes "0".
            do
            {
                digits[numDigits++] = static_cast<char> ('0' + number % 10);
                number /= 10;
            }
            while (number > 0);

            while (numDigits > 0)
                *this << digits[--numDigits];

            return *this;
        }
    };

    /** Builds a name table at compile time. An index outside the table, or a second text for
        an entry that already has one, stops the build. */
    class TableBuilder final
    {
    public:
        constexpr TableBuilder& text (int index, const char* name)
        {
            // The field must be empty, so a second call for one index fails the build instead of
            // overwriting the first text.
            FieldWriter { emptyFieldAt (index) } << name;
            return *this;
        }

        /** prefix + number in `count` entries from `first`, numbered from `firstNumber` up. */
        constexpr TableBuilder& series (int first, int count, const char* prefix, int firstNumber = 1)
        {
            for (int n = 0; n < count; ++n)
                FieldWriter { emptyFieldAt (first + n) } << prefix << firstNumber + n;

            return *this;
        }

        /** Puts the text into every entry that has none yet. */
        constexpr TableBuilder& rest (const char* name)
        {
            for (int i = 0; i < nameTableSize; ++i)
                if (table[(std::size_t) i][0] == 0)
                    text (i, name);

            return *this;
        }

        // Returns a copy, so one builder can serve as the common start of several tables.
        constexpr NameTable build() const { return table; }

    private:
        NameTable table {};

        constexpr NameField& emptyFieldAt (int index)
        {
            if (! inRange (index, 0, nameTableSize - 1))
                throw "index outside the name table";

            auto& field = table[(std::size_t) index];

            if (field[0] != 0)
                throw "entry already has a text";

            return field;
        }
    };

    //==============================================================================
    /** The entries every MCP mode names alike; the mode tables add 40-45, 51, 53-90, 95, 102,
        103, 113 and 114. */
    constexpr TableBuilder sharedDawEntries()
    {
        TableBuilder b;
        // Every mode table starts from this builder, so a mode table that names one of these
        // indices again fails the build.
        b.series (0, 8, "REC.").series (8, 8, "SOLO.").series (16, 8, "MUTE.").series (24, 8, "SEL.").series (32, 8, "Mon")
         .text (46, "<<8").text (47, "8>>").text (48, "1<").text (49, ">1").text (50, "Flip").text (52, "Name/Value")
         .text (91, "Rewind").text (92, "FastFwd").text (93, "Stop").text (94, "Play")
         .text (96, "Up").text (97, "Down").text (98, "Left").text (99, "Right").text (100, "Zoom").text (101, "Scrub")
         .series (104, 8, "Touch.").text (112, "Touch.M");
        return b;
    }

    // Nuendo, Cubase and User Defined.
    constexpr NameTable steinbergFunctions = sharedDawEntries()
        .text (40, "Page<<").text (41, "Page>>").text (42, "Pan").text (43, "Ins").text (44, "EQ").text (45, "FX-Send")
        .text (51, "Edit").text (53, "SMPTE/Beats").series (54, 8, "F")
        .text (70, "Undo").text (71, "Redo").text (72, "Save").text (74, "Read").text (75, "Write")
        .text (78, "Mixer").text (79, "Motor").text (80, "VSTi").text (81, "Master")
        .text (83, "Shift").text (84, "Trnspt<").text (85, "Trnspt>").text (86, "Loop").text (87, "Punch")
        .text (88, "Prev").text (89, "Add").text (90, "Next").text (95, "Record")
        .text (102, "Usr B").text (103, "Usr A").text (113, "SMPTE LED").text (114, "Beats LED")
        .build();

    // Logic Pro: the Mackie Control button layout as Logic labels it.
    constexpr NameTable logicFunctions = sharedDawEntries()
        .text (40, "Track").text (41, "Send").text (42, "Pan").text (43, "Plug-in").text (44, "EQ").text (45, "Instrument")
        .text (51, "Global").text (53, "SMPTE/Beats").series (54, 8, "F")
        .text (62, "MIDI Tracks").text (63, "Inputs").text (64, "Audio Tracks").text (65, "Audio Inst")
        .text (66, "Aux").text (67, "Busses").text (68, "Outputs").text (69, "User")
        .text (70, "Shift").text (71, "Option").text (72, "Control").text (73, "Cmd/Alt")
        .text (74, "Read/Off").text (75, "Write").text (76, "Trim").text (77, "Touch").text (78, "Latch").text (79, "Group")
        .text (80, "Save").text (81, "Undo").text (82, "Cancel").text (83, "Enter")
        .text (84, "Marker").text (85, "Nudge").text (86, "Cycle").text (87, "Drop").text (88, "Replace")
        .text (89, "Click").text (90, "Solo").text (95, "Record")
        .text (113, "SMPTE LED").text (114, "Beats LED")
        .build();

    // Samplitude, Ableton Live and Reason: only the functions known for certain are named.
    constexpr NameTable samplitudeFunctions = sharedDawEntries()
        .text (40, "Track").text (43, "Plugins").text (54, "Marker1").text (74, "Read/Off").text (89, "Click")
        .text (95, "Record")
        .build();

    // Entries not named here or in the shared part, such as 41 and 42, stay empty and read as the
    // empty text.
    constexpr NameTable abletonLiveFunctions = sharedDawEntries()
        .text (40, "I/O").text (43, "Instrument Rack").text (74, "View Selector").text (89, "Start")
        .text (95, "Record")
        .build();

    // F1 sits at 54 as a single entry, not as the F1 to F8 series of the Steinberg and Logic
    // tables.
    constexpr NameTable reasonFunctions = sharedDawEntries()
        .text (40, "Page Up").text (43, "Plugin").text (54, "F1").text (74, "Read").text (89, "Loop")
        .text (95, "Record")
        .build();

    // Modes 8, 9 and 10 serve no DAW.
    constexpr NameTable unnamedModeFunctions = sharedDawEntries().build();

    //==============================================================================
    constexpr NameTable makeNoteNames()
    {
        // The natural notes carry a leading space, so every pitch name is two characters long.
        constexpr const char* pitchNames[12] = { " C", "C#", " D", "D#", " E", " F", "F#", " G", "G#", " A", "A#", " B" };

        NameTable table {};

        for (int note = 0; note < nameTableSize; ++note)
            FieldWriter { table[(std::size_t) note] } << pitchNames[note % 12] << "(" << note / 12 - 1 << ")";

        return table;
    }

    // Built once at compile time, then copied into every program and pitch-bend entry by
    // fillProgramAndPitchBendNames.
    constexpr NameField dashes = [] { NameField f {}; FieldWriter { f } << "--"; return f; }();

    // Zero-initialised and writable; until the fill, each entry reads as the empty text.
    NameTable programNameStorage {};
    NameTable pitchBendNameStorage {};
}

//==============================================================================
constexpr std::array<NameTable, 8> dawFunctionNames { steinbergFunctions, logicFunctions, samplitudeFunctions,
                                                      abletonLiveFunctions, reasonFunctions,
                                                      unnamedModeFunctions, unnamedModeFunctions, unnamedModeFunctions };

// Entries are placed explicitly with no rest fill, so entries 51 to 117 and those after 118 stay
// empty.
constexpr NameTable huiFunctionNames = TableBuilder{}
    .series (0, 8, "Vol.").text (8, "Vol.M?").series (9, 8, "Pan.").text (17, "Tape Tspt?").text (18, "(nil)")
    .series (19, 8, "REC.").series (27, 8, "SOLO.").series (35, 8, "MUTE.").series (43, 8, "SEL.")
    .text (118, "Bypass")
    .build();

constexpr NameTable noteNames = makeNoteNames();

// Every controller number without its own text ends up as "--" through the final rest call; series
// (80, 4, "GP Control #", 5) numbers 5 to 8 in entries 80 to 83.
constexpr NameTable controllerNames = TableBuilder{}
    .text (0, "Bank MSB*(GS)").text (1, "Modulation(GM)").text (2, "Breath").text (4, "Foot Pedal")
    .text (5, "Portamento Time(GM)").text (6, "Data Entry MSB(GM)").text (7, "Volume*(GM)").text (8, "Balance(GM)")
    .text (10, "Pan(GM)").text (11, "Expression*(GM)").series (16, 8, "Gp Control #").text (38, "Data Entry LSB")
    .text (64, "Hold Pedal #1*(GM)").text (65, "Portamento(Gs)").text (66, "Sostenuto(Gs)").text (67, "Soft Pedal(Gs)")
    .text (68, "Legato Pedal").text (69, "Hold Pedal #2").text (70, "Sound Variation").text (71, "Sound Timbre")
    .text (72, "Sound Release Time").text (73, "Sound Attack Time").text (74, "Sound Brightness")
    .series (75, 5, "Sound Control #", 6).series (80, 4, "GP Control #", 5).text (84, "Portamento Control(GS)")
    .text (91, "Reverb Level(GS)").text (92, "Tremolo Depth").text (93, "Chorus Level(GS)").text (94, "Celeste Depth")
    .text (95, "Phaser Depth").text (96, "Data Increment").text (97, "Data Decrement")
    .text (98, "Non-RPN*Param LSB(GS)").text (99, "Non-RPN*Param MSB(GS)")
    .text (100, "RPN*Parameter LSB(GM)").text (101, "RPN*Parameter MSB(GM)")
    .text (120, "All Sound Off*(GS)").text (121, "Reset All Contorllers(GM)").text (122, "Local On/Off")
    .text (123, "All Notes Off*(GM)").text (124, "Omni Mode Off").text (125, "Omni Mode On")
    .text (126, "Mono Mode On").text (127, "Poly Mode On")
    .rest ("--")
    .build();

// Read-only views of the writable storage: other code sees the names once they are filled but
// cannot change them.
const NameTable& programNames = programNameStorage;
const NameTable& pitchBendNames = pitchBendNameStorage;

// Index i matches MsgType i, so a control's type index picks the table that names its number; the
// program and pitch entries point at the storage itself.
constexpr std::array<const NameTable*, 4> msgTypeNameTables { &noteNames, &controllerNames,
                                                              &programNameStorage, &pitchBendNameStorage };

void fillProgramAndPitchBendNames() noexcept
{
    // Until this runs, those two tables show only empty text; calling it again writes the same
    // dashes.
    std::fill (programNameStorage.begin(), programNameStorage.end(), dashes);
    std::fill (pitchBendNameStorage.begin(), pitchBendNameStorage.end(), dashes);
}

const char* nameAt (const NameTable& table, int i) noexcept
{
    // Out-of-range indices, negative ones included, give a literal empty text instead of reading
    // outside the table.
    return inRange (i, 0, nameTableSize - 1) ? table[(std::size_t) i].data() : "";
}
