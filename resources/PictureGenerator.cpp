// Draws the editor's fourteen pictures and writes them as PNG files into the folder given on
// the command line. The pictures are made of shapes only, so their bytes do not depend on the
// fonts installed. The PNGs are committed; run this only to change the artwork:
//     plix_picture_generator resources/
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <iostream>

namespace
{
    using Paint = std::function<void (juce::Graphics&, juce::Rectangle<float>)>;

    //==========================================================================
    /** Letters as polylines on a 4 x 6 grid, for the lettering of the logo and the title. */
    juce::Path letterPath (char letter)
    {
        // Each inner list is one polyline of grid points, x from 0 to 4 and y from 0 at the top to
        // 6 at the baseline.
        std::vector<std::vector<juce::Point<float>>> strokes;

        switch (letter)
        {
            case 'A': strokes = { { { 0, 6 }, { 2, 0 }, { 4, 6 } }, { { 1, 3.5f }, { 3, 3.5f } } }; break;
            case 'E': strokes = { { { 4, 0 }, { 0, 0 }, { 0, 6 }, { 4, 6 } }, { { 0, 3 }, { 3, 3 } } }; break;
            case 'I': strokes = { { { 2, 0 }, { 2, 6 } }, { { 1, 0 }, { 3, 0 } }, { { 1, 6 }, { 3, 6 } } }; break;
            case 'K': strokes = { { { 0, 0 }, { 0, 6 } }, { { 4, 0 }, { 0, 3.5f } }, { { 1.3f, 2.5f }, { 4, 6 } } }; break;
            case 'L': strokes = { { { 0, 0 }, { 0, 6 }, { 4, 6 } } }; break;
            case 'N': strokes = { { { 0, 6 }, { 0, 0 }, { 4, 6 }, { 4, 0 } } }; break;
            case 'O': strokes = { { { 1, 0 }, { 3, 0 }, { 4, 1 }, { 4, 5 }, { 3, 6 }, { 1, 6 }, { 0, 5 }, { 0, 1 }, { 1, 0 } } }; break;
            case 'P': strokes = { { { 0, 6 }, { 0, 0 }, { 3, 0 }, { 4, 1 }, { 4, 2.5f }, { 3, 3.5f }, { 0, 3.5f } } }; break;
            case 'R': strokes = { { { 0, 6 }, { 0, 0 }, { 3, 0 }, { 4, 1 }, { 4, 2.5f }, { 3, 3.5f }, { 0, 3.5f } },
                                  { { 2, 3.5f }, { 4, 6 } } }; break;
            case 'V': strokes = { { { 0, 0 }, { 2, 6 }, { 4, 0 } } }; break;
            case 'X': strokes = { { { 0, 0 }, { 4, 6 } }, { { 4, 0 }, { 0, 6 } } }; break;
            // A letter not listed gives an empty path, so drawWord leaves a blank cell for it.
            default: break;
        }

        juce::Path path;

        for (const auto& stroke : strokes)
        {
            // Each stroke starts a new subpath, so separate strokes of a letter are not joined by
            // a line.
            path.startNewSubPath (stroke.front());

            for (size_t i = 1; i < stroke.size(); ++i)
                path.lineTo (stroke[i]);
        }

        return path;
    }

    /** Strokes a word with its letters `height` tall, starting at (x, y). */
    void drawWord (juce::Graphics& g, const char* word, float x, float y, float height, float thickness)
    {
        // The grid is 6 units tall; each cell advances 6 units, the letter's 4 plus a 2-unit gap.
        // With height 21 the scale is 3.5 and each letter moves x on by 21.
        const auto scale = height / 6.0f;

        for (auto* c = word; *c != 0; ++c, x += 6.0f * scale)
        {
            // A space draws nothing but still advances x, since the loop's increment also runs on
            // continue.
            if (*c == ' ')
                continue;

            auto path = letterPath (*c);
            path.applyTransform (juce::AffineTransform::scale (scale).translated (x, y));
            // Mitered joins keep the corners sharp, and square caps extend open ends by half the
            // thickness.
            g.strokePath (path, juce::PathStrokeType (thickness, juce::PathStrokeType::mitered,
                                                      juce::PathStrokeType::square));
        }
    }

    //==========================================================================
    /** The front of a keyboard controller with the given number of keys. */
    Paint keyboard (int numKeys, juce::Colour accent)
    {
        return [numKeys, accent] (juce::Graphics& g, juce::Rectangle<float> area)
        {
            // Inset by one pixel so the 1.5-pixel outline stays inside the image.
            auto body = area.reduced (1.0f);
            g.setColour (juce::Colour (0xff2b2d31));
            g.fillRoundedRectangle (body, 8.0f);
            g.setColour (juce::Colour (0xff4a4d55));
            g.drawRoundedRectangle (body, 8.0f, 1.5f);

            // Top strip: a display, the accent line and a row of small pads, one per octave.
            auto strip = body.reduced (10.0f, 8.0f).removeFromTop (50.0f);
            g.setColour (accent);
            // Taking the accent line off the bottom leaves the strip above it for the display and
            // the pads.
            g.fillRect (strip.removeFromBottom (3.0f));

            auto display = strip.removeFromLeft (120.0f).reduced (0.0f, 8.0f);
            g.setColour (juce::Colour (0xff10161c));
            g.fillRoundedRectangle (display, 3.0f);
            g.setColour (accent.withAlpha (0.8f));
            // The level bar grows with the number of keys and stays inside the display.
            const auto level = display.reduced (8.0f, 12.0f);
            // The fraction numKeys / 88 gives the full width for 88 keys and about 28 percent for
            // 25.
            g.fillRect (level.withWidth (level.getWidth() * (float) numKeys / 88.0f));

            // One pad per full octave above the lowest key: 25 keys give 2 pads, 49 give 4, 88
            // give 7.
            const auto numOctaves = (numKeys - 1) / 12;
            // The pads take 30 pixels each from the strip's right end and are drawn from left to
            // right.
            auto pads = strip.removeFromRight (30.0f * (float) numOctaves).reduced (0.0f, 10.0f);

            for (int i = 0; i < numOctaves; ++i)
            {
                g.setColour (i % 2 == 0 ? juce::Colour (0xff8a8f99) : juce::Colour (0xff6c717a));
                g.fillRoundedRectangle (pads.removeFromLeft (30.0f).reduced (4.0f, 2.0f), 3.0f);
            }

            // The keys: white keys across the bed, black keys by the pattern of an octave.
            auto bed = body.reduced (10.0f, 0.0f).withTrimmedTop (62.0f).withTrimmedBottom (8.0f);
            g.setColour (juce::Colour (0xff17181a));
            // The dark bed shows through the gaps left between the white keys.
            g.fillRect (bed);

            static constexpr bool isBlack[12] { false, true, false, true, false, false, true, false, true, false, true, false };
            const int firstNote = numKeys == 88 ? 9 : 0;   // a piano's range starts on A, the others on C
            const auto black = [firstNote] (int k) { return isBlack[(k + firstNote) % 12]; };
            int numWhite = 0;

            // Counting the white keys first fixes their width: 25 keys from C have 15 white keys,
            // 88 keys from A have 52.
            for (int k = 0; k < numKeys; ++k)
                numWhite += black (k) ? 0 : 1;

            const auto keyWidth = bed.getWidth() / (float) numWhite;
            int white = 0;

            // All white keys are drawn before any black key so the black keys lie on top.
            for (int k = 0; k < numKeys; ++k)
                if (! black (k))
                {
                    const juce::Rectangle<float> key (bed.getX() + keyWidth * (float) white++, bed.getY(),
                                                      keyWidth, bed.getHeight());
                    g.setColour (juce::Colour (0xfff4f2ec));
                    // Trimming 0.6 pixels off each side leaves a thin dark line between
                    // neighbouring keys.
                    g.fillRect (key.reduced (0.6f, 0.0f).withTrimmedBottom (1.0f));
                }

            white = 0;

            // Here white counts the white keys before key k, which is the boundary the black key
            // sits on.
            for (int k = 0; k < numKeys; ++k)
            {
                if (! black (k))
                {
                    ++white;
                    continue;
                }

                // Starting 0.3 key widths left of the boundary with a width of 0.6 centres the
                // black key on it; it covers 62 percent of the bed's height.
                const auto x = bed.getX() + keyWidth * (float) white - keyWidth * 0.3f;
                g.setColour (juce::Colour (0xff121314));
                g.fillRect (juce::Rectangle<float> (x, bed.getY(), keyWidth * 0.6f, bed.getHeight() * 0.62f));
            }
        };
    }

    /** A round button, lit or pressed. */
    Paint roundButton (bool down)
    {
        return [down] (juce::Graphics& g, juce::Rectangle<float> area)
        {
            // The dark ring fills the area less 1.5 pixels; the cap is 4 pixels smaller and shaded
            // from top left to bottom right, darker when down.
            auto ring = area.reduced (1.5f);
            g.setColour (juce::Colour (0xff1d1e21));
            g.fillEllipse (ring);
            auto cap = ring.reduced (4.0f);
            g.setGradientFill (juce::ColourGradient (down ? juce::Colour (0xff5d6068) : juce::Colour (0xffb9bcc4),
                                                     cap.getTopLeft(),
                                                     down ? juce::Colour (0xff3c3e44) : juce::Colour (0xff7d8089),
                                                     cap.getBottomRight(), false));
            g.fillEllipse (cap);
            g.setColour (down ? juce::Colour (0xffff8a2a) : juce::Colour (0xff8c5a33));
            // The 5-pixel centre dot is bright when down and dim otherwise.
            g.fillEllipse (cap.withSizeKeepingCentre (5.0f, 5.0f));
        };
    }

    /** The jog wheel: a large ridged knob with a finger dimple, turned a little when pressed. */
    Paint knob (bool down)
    {
        return [down] (juce::Graphics& g, juce::Rectangle<float> area)
        {
            // The wheel is a circle fitted to the height and centred, so the wider picture leaves
            // room at both sides.
            auto wheel = area.withSizeKeepingCentre (area.getHeight() - 2.0f, area.getHeight() - 2.0f);
            g.setColour (juce::Colour (0xff18191b));
            g.fillEllipse (wheel);

            const auto centre = wheel.getCentre();
            const auto radius = wheel.getWidth() * 0.5f;
            g.setColour (juce::Colour (0xff55585f));

            // Twenty-four ridge ticks, one every 15 degrees, between 4 and 1 pixels inside the
            // rim.
            for (int i = 0; i < 24; ++i)
            {
                const auto angle = juce::MathConstants<float>::twoPi * (float) i / 24.0f;
                g.drawLine (juce::Line<float> (centre.getPointOnCircumference (radius - 4.0f, angle),
                                               centre.getPointOnCircumference (radius - 1.0f, angle)), 1.0f);
            }

            g.setColour (down ? juce::Colour (0xff6b6e76) : juce::Colour (0xff8d9099));
            g.fillEllipse (wheel.reduced (5.0f));
            // The dimple's angle in radians is measured clockwise from the top, as
            // getPointOnCircumference takes it; pressing turns it further, from 0.6 to 1.2.
            const auto dimpleAngle = down ? 1.2f : 0.6f;
            g.setColour (juce::Colour (0xff2e3035));
            g.fillEllipse (juce::Rectangle<float> (7.0f, 7.0f)
                               .withCentre (centre.getPointOnCircumference (radius * 0.55f, dimpleAngle)));
        };
    }

    /** A small studio monitor lying on its side: a cabinet with a woofer and a tweeter. */
    void monitor (juce::Graphics& g, juce::Rectangle<float> area)
    {
        auto cabinet = area.reduced (1.5f);
        g.setColour (juce::Colour (0xff26272b));
        g.fillRoundedRectangle (cabinet, 4.0f);
        g.setColour (juce::Colour (0xff5a5d64));
        g.drawRoundedRectangle (cabinet, 4.0f, 1.0f);

        const auto cy = cabinet.getCentreY();
        // In the 76 by 38 picture the woofer is centred 25.5 pixels from the left and the tweeter
        // 52.5, both at mid height.
        auto woofer = juce::Rectangle<float> (28.0f, 28.0f).withCentre ({ cabinet.getX() + 24.0f, cy });
        g.setColour (juce::Colour (0xff0e0f10));
        g.fillEllipse (woofer);
        g.setColour (juce::Colour (0xff7b7f88));
        g.drawEllipse (woofer.reduced (3.0f), 1.5f);
        // The dust cap is filled with the same light colour as the surround ring.
        g.fillEllipse (woofer.withSizeKeepingCentre (7.0f, 7.0f));

        auto tweeter = juce::Rectangle<float> (14.0f, 14.0f).withCentre ({ cabinet.getRight() - 22.0f, cy });
        g.setColour (juce::Colour (0xff0e0f10));
        g.fillEllipse (tweeter);
        g.setColour (juce::Colour (0xff9da1aa));
        g.fillEllipse (tweeter.withSizeKeepingCentre (5.0f, 5.0f));
    }

    /** The pitch wheel seen from the front, at rest or pushed up. */
    Paint pitchWheel (bool down)
    {
        return [down] (juce::Graphics& g, juce::Rectangle<float> area)
        {
            auto slot = area.reduced (0.5f);
            g.setColour (juce::Colour (0xff111214));
            g.fillRoundedRectangle (slot, 3.0f);

            auto wheel = slot.reduced (3.0f, 2.0f);
            g.setGradientFill (juce::ColourGradient (juce::Colour (0xff50535a), wheel.getX(), wheel.getY(),
                                                     juce::Colour (0xff2c2e33), wheel.getX(), wheel.getBottom(), false));
            g.fillRoundedRectangle (wheel, 2.5f);

            g.setColour (juce::Colour (0xff6a6e77));

            // Ridges every 4 pixels, from 3 pixels below the wheel's top to 2 above its bottom;
            // drawHorizontalLine takes a whole-number y, so each position is truncated.
            for (float y = wheel.getY() + 3.0f; y < wheel.getBottom() - 2.0f; y += 4.0f)
                g.drawHorizontalLine ((int) y, wheel.getX() + 1.0f, wheel.getRight() - 1.0f);

            // Pushed up moves the white mark 12 pixels above the wheel's centre.
            const auto markY = wheel.getCentreY() - (down ? 12.0f : 0.0f);
            g.setColour (juce::Colour (0xffe8e8e8));
            g.fillRect (juce::Rectangle<float> (wheel.getX(), markY - 1.0f, wheel.getWidth(), 2.0f));
        };
    }

    /** The product title, "ORVANE PLIX", in stroked capitals. */
    void productTitle (juce::Graphics& g, juce::Rectangle<float> area)
    {
        g.setColour (juce::Colour (0xff2d3340));
        // Both words are placed at y 8, whatever the area's top.
        drawWord (g, "ORVANE", area.getX() + 14.0f, 8.0f, 21.0f, 3.0f);
        g.setColour (juce::Colour (0xffd2552a));
        // "ORVANE" fills six 21-pixel cells; starting "PLIX" seven cells on leaves one empty cell
        // between the words.
        drawWord (g, "PLIX", area.getX() + 14.0f + 7.0f * 21.0f, 8.0f, 21.0f, 3.0f);
    }

    /** The maker's logo: a chevron mark and "VELK" in stroked capitals. */
    void makerLogo (juce::Graphics& g, juce::Rectangle<float>)
    {
        // The logo draws at fixed coordinates and ignores the area it is given; a smaller light
        // triangle filled over the mark cuts it into a chevron.
        juce::Path mark;
        mark.addTriangle (6.0f, 8.0f, 46.0f, 8.0f, 26.0f, 44.0f);
        g.setColour (juce::Colour (0xffd2552a));
        g.fillPath (mark);
        juce::Path cut;
        cut.addTriangle (16.0f, 14.0f, 36.0f, 14.0f, 26.0f, 32.0f);
        g.setColour (juce::Colour (0xfff2f2f2));
        g.fillPath (cut);

        g.setColour (juce::Colour (0xff2d3340));
        drawWord (g, "VELK", 60.0f, 9.0f, 32.0f, 4.5f);
    }

    //==========================================================================
    bool writePicture (const juce::File& folder, const char* fileName, int width, int height, const Paint& paint)
    {
        // The last argument clears the image to transparent before painting.
        juce::Image image (juce::Image::ARGB, width, height, true);

        {
            // The Graphics context lives only in this block, so drawing ends before the image is
            // encoded.
            juce::Graphics g (image);
            paint (g, image.getBounds().toFloat());
        }

        const auto file = folder.getChildFile (fileName);
        file.deleteFile();   // the stream would append to an old file
        juce::FileOutputStream out (file);
        juce::PNGImageFormat png;

        // A stream that failed to open or a failed encode is reported and ends the run, since main
        // then returns 1.
        if (! out.openedOk() || ! png.writeImageToStream (image, out))
        {
            std::cerr << "cannot write " << file.getFullPathName() << '\n';
            return false;
        }

        return true;
    }
}

int main (int argc, char** argv)
{
    // Exactly one argument, the output folder; anything else prints the usage and exits with 2.
    if (argc != 2)
    {
        std::cerr << "usage: plix_picture_generator <folder>\n";
        return 2;
    }

    // Keeps JUCE's GUI support initialised for as long as the pictures are drawn and written.
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    // A relative folder is taken from the working directory; an absolute one is used as given.
    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));

    struct Picture { const char* fileName; int width, height; Paint paint; };

    // Each entry's width and height set the picture's size; monitor, productTitle and makerLogo
    // convert to Paint directly, the others are made by their factories with fixed arguments.
    const Picture pictures[] {
        { "monNor.png",   76,  38, monitor },
        { "kbd3.png",     675, 174, keyboard (25, juce::Colour (0xff3fa7d6)) },
        { "kbd4.png",     675, 174, keyboard (37, juce::Colour (0xff59cd90)) },
        { "kbd5.png",     675, 174, keyboard (49, juce::Colour (0xfffac05e)) },
        { "kbd6.png",     675, 174, keyboard (61, juce::Colour (0xffee6352)) },
        { "kbd8.png",     675, 174, keyboard (88, juce::Colour (0xffb07bd9)) },
        { "knoDwn.png",   76,  39, knob (true) },
        { "knoNor.png",   76,  39, knob (false) },
        { "pitDwn.png",   19,  49, pitchWheel (true) },
        { "pitNor.png",   19,  49, pitchWheel (false) },
        { "prod.png",     289, 37, productTitle },
        { "Bn0Dwn.png",   33,  34, roundButton (true) },
        { "Bn0Nor.png",   33,  34, roundButton (false) },
        { "VelkLogo.png", 175, 51, makerLogo },
    };

    // Stops at the first picture that fails to write, leaving later files unwritten.
    for (const auto& p : pictures)
        if (! writePicture (folder, p.fileName, p.width, p.height, p.paint))
            return 1;

    return 0;
}
