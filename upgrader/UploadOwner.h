#pragma once

#include <juce_core/juce_core.h>

namespace velk
{

/** What the upload engine needs of the wizard that owns it. */
class UploadOwner
{
public:
    virtual ~UploadOwner() = default;

    /** The product the wizard works on; the engine takes it as its model code when created. */
    virtual int getTargetProduct() const = 0;

    /** Progress of the upload: `done` of `total` within the wizard's `stage`. */
    virtual void setUploadProgress (int stage, int done, int total) = 0;

    /** The text above the progress bar. */
    virtual void setStatusText (const juce::String& text) = 0;

    /** True on Windows 10 or later, where the engine paces its output. */
    virtual bool runsOnWindows10OrLater() const = 0;
};

} // namespace velk
