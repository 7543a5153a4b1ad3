/*
 * Carries out service operations through IHardwareAccess and reports each as 1 or 0. The manager
 * handle stays open across calls, whereas a service handle usually lives for one operation: open
 * by name, act, close. OpenManager has to succeed first, because the other methods pass m_hManager
 * on without testing it.
 */
#include "cpu/service_manager.h"

namespace ravelin {

CServiceManager::CServiceManager(IHardwareAccess& hardware)
    : m_hardware(hardware)
{
}

CServiceManager::~CServiceManager()
{
    CloseBoth();
}

int CServiceManager::OpenManager()
{
    // A repeated call keeps the handle already held, so none is lost by overwriting it.
    if (m_hManager != kNullHandle)
        return 1;
    m_hManager = m_hardware.OpenServiceManager(kServiceManagerAllAccess);
    return m_hManager != kNullHandle ? 1 : 0;
}

int CServiceManager::OpenNamedService(const std::string& name)
{
    // The previous service is closed first, since m_hService can hold only one. A failed open
    // leaves it null, which the callers test.
    CloseService();
    m_hService = m_hardware.OpenService(m_hManager, name, kServiceAllAccess);
    return m_hService != kNullHandle ? 1 : 0;
}

int CServiceManager::StartOpenedService()
{
    int started = 0;
    // LastError is read only after a failed start, and before CloseService makes another call that
    // could change it.
    if (m_hService != kNullHandle)
        started = m_hardware.StartService(m_hService) || m_hardware.LastError() == kErrorServiceAlreadyRunning;
    CloseService();
    return started;
}

int CServiceManager::StartNamedService(const std::string& name)
{
    // The result can be ignored: StartOpenedService finds a null handle and returns 0.
    OpenNamedService(name);
    return StartOpenedService();
}

int CServiceManager::StopNamedService(const std::string& name)
{
    OpenNamedService(name);
    const bool stopped = m_hService != kNullHandle && m_hardware.StopService(m_hService);
    CloseService();
    return stopped ? 1 : 0;
}

int CServiceManager::DeleteNamedService(const std::string& name)
{
    OpenNamedService(name);
    const bool deleted = m_hService != kNullHandle && m_hardware.DeleteService(m_hService);
    CloseService();
    return deleted ? 1 : 0;
}

int CServiceManager::CreateDriverService(const std::string& name, const std::string& path, bool* createdHere)
{
    if (createdHere != nullptr)
        *createdHere = false;
    DriverServiceConfig config;
    config.strDisplayName = name;
    config.dwDesiredAccess = kServiceAllAccess;
    config.dwServiceType = kServiceKernelDriver;
    config.dwStartType = kServiceAutoStart;
    config.dwErrorControl = kServiceErrorNormal;
    config.strBinaryPath = path;
    // The new handle stays local and is closed at once, so a later start has to open the service
    // by name.
    const HwHandle service = m_hardware.CreateService(m_hManager, name, config);
    if (service != kNullHandle) {
        m_hardware.CloseServiceHandle(service);
        if (createdHere != nullptr)
            *createdHere = true;
        return 1;
    }
    const std::uint32_t error = m_hardware.LastError();
    if (error != kErrorServiceMarkedForDelete && error != kErrorServiceExists)
        return 0;
    // The service already registered under this name keeps its own settings; the path given here
    // is not applied to it.
    const int opened = OpenNamedService(name);
    CloseService();
    return opened;
}

void CServiceManager::CloseService()
{
    if (m_hService != kNullHandle) {
        m_hardware.CloseServiceHandle(m_hService);
        m_hService = kNullHandle;
    }
}

void CServiceManager::CloseManager()
{
    if (m_hManager != kNullHandle) {
        m_hardware.CloseServiceHandle(m_hManager);
        m_hManager = kNullHandle;
    }
}

void CServiceManager::CloseBoth()
{
    CloseService();
    CloseManager();
}

} // namespace ravelin
