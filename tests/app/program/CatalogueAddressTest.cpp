#include "app/MainApp.h"
#include "upgrader/FirmwareCatalogue.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
    /** The catalogue address a start of the program takes from its environment. */
    juce::String addressAfterStartWith (const char* value, std::string& errorOutput)
    {
        ::setenv (MainApp::catalogueAddressVariable, value, 1);
        testing::internal::CaptureStderr();
        { MainApp app; }
        errorOutput = testing::internal::GetCapturedStderr();
        ::unsetenv (MainApp::catalogueAddressVariable);

        const auto address = catalogueBaseAddress();
        setCatalogueBaseAddress ({});
        return address;
    }
}

TEST (CatalogueAddress, ComesFromTheEnvironmentWhenItIsAWebAddress)
{
    struct Case { const char* value; juce::String address; bool complains; };

    for (const auto& c : { Case { "http://127.0.0.1:8080/catalogue", "http://127.0.0.1:8080/catalogue/", false },
                           Case { "https://firmware.example/", "https://firmware.example/", false },
                           Case { "", defaultCatalogueBaseAddress, false },
                           Case { "ftp://firmware.example/", defaultCatalogueBaseAddress, true },
                           Case { "file:///home/user/catalogue/", defaultCatalogueBaseAddress, true },
                           Case { "firmware.example", defaultCatalogueBaseAddress, true },
                           Case { "http://@127.0.0.1:8080/catalogue/", defaultCatalogueBaseAddress, true },
                           Case { "http://:@127.0.0.1:8080/catalogue/", defaultCatalogueBaseAddress, true },
                           Case { "https://user:secret@firmware.example/", defaultCatalogueBaseAddress, true },
                           Case { "https://firmware.example/?channel=beta", defaultCatalogueBaseAddress, true },
                           Case { "https://firmware.example/#top", defaultCatalogueBaseAddress, true } })
    {
        std::string errorOutput;
        EXPECT_EQ (addressAfterStartWith (c.value, errorOutput), c.address) << c.value;
        EXPECT_EQ (juce::String (errorOutput).contains (MainApp::catalogueAddressVariable), c.complains) << c.value;
    }
}
