#include "app/InstanceLink.h"

#include <sys/stat.h>
#include <unistd.h>

namespace
{
    constexpr juce::uint32 linkMagic = 0x4f50'4c58;   // "OPLX"
    constexpr const char* raiseRequest = "raise";
    constexpr const char* pipeName = "orvane-plix-instance";

    /** The folder exists (made here when missing), is a real folder, is ours and is closed to others. */
    bool isPrivateFolder (const juce::File& folder)
    {
        const auto path = folder.getFullPathName();
        ::mkdir (path.toRawUTF8(), 0700);

        struct stat info {};

        if (::lstat (path.toRawUTF8(), &info) != 0)
            return false;

        return S_ISDIR (info.st_mode) && info.st_uid == ::getuid() && (info.st_mode & 0077) == 0;
    }

    bool isRaiseRequest (const juce::MemoryBlock& message)
    {
        return message.toString() == raiseRequest;
    }
}

class InstanceLink::Connection final : public juce::InterprocessConnection
{
public:
    explicit Connection (std::function<void()> onRaise = {})
        : juce::InterprocessConnection (true, linkMagic), onRaiseRequest (std::move (onRaise)) {}

    ~Connection() override { disconnect(); }

    void connectionMade() override {}
    void connectionLost() override {}

    void messageReceived (const juce::MemoryBlock& message) override
    {
        // Anything but the one request is ignored.
        if (isRaiseRequest (message) && onRaiseRequest != nullptr)
            onRaiseRequest();
    }

private:
    std::function<void()> onRaiseRequest;
};

juce::File InstanceLink::pipeFolder()
{
    const auto runtimeDir = juce::SystemStats::getEnvironmentVariable ("XDG_RUNTIME_DIR", {});

    if (juce::File::isAbsolutePath (runtimeDir))
    {
        const auto folder = juce::File (runtimeDir).getChildFile ("orvane-plix");

        if (isPrivateFolder (folder))
            return folder;
    }

    const auto folder = juce::File ("/tmp").getChildFile ("orvane-plix-" + juce::String ((int) ::getuid()));
    return isPrivateFolder (folder) ? folder : juce::File();
}

InstanceLink::InstanceLink (std::function<void()> onRaiseRequest)
{
    const auto folder = pipeFolder();

    if (folder == juce::File())
        return;

    auto connection = std::make_unique<Connection> (std::move (onRaiseRequest));

    // A pipe left behind by an instance that crashed is taken over.
    if (connection->createPipe (folder.getChildFile (pipeName).getFullPathName(), -1, false))
        listener = std::move (connection);
}

InstanceLink::~InstanceLink() = default;

bool InstanceLink::isListening() const noexcept
{
    return listener != nullptr;
}

bool InstanceLink::askRunningInstanceToRaise (int timeoutMs)
{
    const auto folder = pipeFolder();

    if (folder == juce::File())
        return false;

    Connection connection;

    // Writing fails once the time-out has passed when nobody reads the pipe any more.
    return connection.connectToPipe (folder.getChildFile (pipeName).getFullPathName(), timeoutMs)
        && connection.sendMessage (juce::MemoryBlock (raiseRequest, std::strlen (raiseRequest)));
}
