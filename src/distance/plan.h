// The plan shared by the distance driver and the planned enumerations.
#pragma once

namespace kodra {

// Whether inactive set j joins the walk: never when k - k[j] > 25; else when
// enumerating one more level of set 1 costs more than the first level of set
// j with all q^(k - k[j]) of its outer combinations.
bool plan_activates(int j);

// The depths of enumerate_to_weight for wtarget; returns the last planned
// bound (0 when no step was planned). With first_rule, lcv[1] := 1 when the
// full sets alone already reach the target.
int plan_depths(bool first_rule);

}  // namespace kodra
