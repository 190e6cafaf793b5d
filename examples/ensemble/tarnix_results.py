"""The results of one tarnix run for the ensemble tools, read by the tarnix Python
package (python/tarnix, its standard-library readers: no numpy needed).

Values are kept as the text the program wrote (stripped of blanks), so that what
is collected is exactly what the member's own files hold.
"""

import os
import sys

try:
    from tarnix import files
except ImportError:  # the package of this source tree, when it is not installed
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "python"))
    from tarnix import files

ResultError = files.ResultError
member_status = files.member_status
# Observation-well records (I3 F9.3 25E10.3): the values start in column 13, ten columns each.
OBS_VALUE_START, OBS_VALUE_WIDTH = files.OBS_VALUE_START, files.OBS_VALUE_WIDTH

# Labels of the cumulative water balance and of the chemical mass balance of a
# solute, as the listing prints them, with the column names the collector gives them.
WATER_LABELS = list(zip(files.WATER_CUMULATIVE_LABELS, [
    "recharge_and_injection", "pumpage_and_et_withdrawal", "net_pumpage", "release_from_storage",
    "leakage_into_aquifer", "leakage_out_of_aquifer", "net_leakage", "residual", "error_percent"]))
SOLUTE_LABELS = list(zip(files.SOLUTE_LABELS + [files.SECOND_ERROR], [
    "mass_in_boundaries", "mass_out_boundaries", "mass_pumped_in", "mass_pumped_out", "mass_lost_by_decay",
    "mass_adsorbed", "initial_mass_adsorbed", "inflow_minus_outflow", "initial_mass_dissolved",
    "present_mass_dissolved", "change_mass_dissolved", "change_total_mass_stored", "mass_lost_by_degradation",
    "mass_gain_by_production", "residual", "error_percent",
    # only when the initial mass is compared with the change in mass stored
    "error2_percent"]))


def read_obs_file(path):
    """One observation-well file: {'well', 'column', 'row', 'records'}, each record
    a tuple (time text, [value texts]) in file order (the record numbers restart
    with every block the program writes)."""
    obs = files.read_obs_file(path)
    obs["records"] = [(time, values) for _, time, values in obs["records"]]
    return obs


def read_listing(path):
    """Counts and final balances from the listing: {'nsol', 'npop', 'numobs',
    'water': {name: text}, 'solutes': {ks: {name: text}}}. The balances are the
    last ones printed, i.e. those at the end of the run; a second error that is
    not printed is ""."""
    listing = files.read_listing(path)
    if not listing["water_budgets"]:
        raise ResultError("%s: no water mass balance is printed" % path)
    water = listing["water_budgets"][-1]["cumulative"]
    solutes = {}
    for point in listing["print_points"]:
        for ks, block in point["mass_balance"].items():
            solutes[ks] = {name: block.get(label, "") for label, name in SOLUTE_LABELS}
    return {"nsol": listing["nsol"], "npop": listing["npop"], "numobs": listing["numobs"],
            "water": {name: water[label] for label, name in WATER_LABELS}, "solutes": solutes}
