#pragma once

#include "model/Varnel.h"

/** The model's current mode and mapping as the editor page reads them: the defaults (an
    invalid mapping) while the model is being built and has none to give. */
inline CtMode currentCtMode()
{
    auto* model = Varnel::getInstance();
    return model != nullptr ? model->getCtMode() : CtMode();
}

inline MappingDocument currentMapping()
{
    auto* model = Varnel::getInstance();
    return model != nullptr ? model->getCurrentMapping() : MappingDocument (juce::ValueTree());
}
