#pragma once

#include <juce_core/juce_core.h>

/** A product (model) id of the maker's USB MIDI units. A default-constructed id is the
    id of an unrecognised product, 2000.
*/
class ProductId final
{
public:
    static constexpr int unknown = 2000;

    ProductId() noexcept = default;
    explicit ProductId (int id) noexcept : productValue (id) {}

    int value() const noexcept            { return productValue; }
    bool isUnknown() const noexcept       { return productValue == unknown; }
    bool isKnown() const noexcept         { return ! isUnknown(); }
    /** The value when known, else the unknown id: always the value itself. */
    int valueOrUnknown() const noexcept   { return isKnown() ? productValue : unknown; }

    bool operator== (const ProductId& other) const noexcept  { return productValue == other.productValue; }
    bool operator!= (const ProductId& other) const noexcept  { return ! operator== (other); }

private:
    int productValue = unknown;
};

/** The model name of a product id, or "Unknown" for an id without one. */
juce::String productName (int productId);

/** The product whose unit lists a MIDI port of this name, or the unknown id. The name is
    lower-cased and trimmed, then tried against the ordered name rules; the first match wins.
*/
ProductId portNameToProductId (const juce::String& portName);

bool isKnownProduct (int productId) noexcept;

/** Whether a local firmware file of this name fits the product. The name comes without its
    extension, lower-cased and trimmed.
*/
bool isMatchingFirmwareFile (const juce::String& fileName, int modelCode);

/** The family code that the enter-upgrade message carries for this product. */
int firmwareFamilyCode (int modelCode) noexcept;
