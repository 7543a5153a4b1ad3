#pragma once
#include <string>

#include "platform/hw_access.h"

namespace ravelin {

// The two handles used while talking to the service manager: the manager and at most one service.
class CServiceManager {
public:
    explicit CServiceManager(IHardwareAccess& hardware);
    ~CServiceManager();
    CServiceManager(const CServiceManager&) = delete;
    CServiceManager& operator=(const CServiceManager&) = delete;

    int OpenManager();
    int OpenNamedService(const std::string& name);
    // Starts the service opened last (a running one counts as started) and closes its handle.
    int StartOpenedService();
    int StartNamedService(const std::string& name);
    int StopNamedService(const std::string& name);
    int DeleteNamedService(const std::string& name);
    // Registers a kernel-driver service that starts automatically; one that exists already, or is
    // marked for deletion, counts when it can be opened. createdHere tells the two apart.
    int CreateDriverService(const std::string& name, const std::string& path, bool* createdHere = nullptr);
    void CloseService();
    void CloseManager();
    void CloseBoth();

private:
    IHardwareAccess& m_hardware;
    HwHandle m_hManager = kNullHandle;
    HwHandle m_hService = kNullHandle;
};

} // namespace ravelin
