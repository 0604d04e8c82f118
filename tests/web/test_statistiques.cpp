#include "tests/web/statistiques_fixture.h"

// Without a GUI application there is no monitor: the four screen headers are left out.
TEST_F(Statistiques, NoMonitorLeavesTheScreenHeadersOut)
{
    TWebClient client;
    ASSERT_EQ(client.Get(fServer->Url("/stats"))->StatusCode, 200);
    const auto sent = fServer->LastRequest();
    EXPECT_EQ(sent.Header("user-os.nb_monitor"), "0");
    for (const char *name : {"user-os.current_resolution", "user-os.current_x_resolution",
                             "user-os.current_y_resolution", "user-os.current_zoom"})
        EXPECT_FALSE(sent.HasHeader(name)) << name;
    EXPECT_EQ(sent.Header("user-os.unique_machine_id_hashed"), kMachineIdHash);
}
