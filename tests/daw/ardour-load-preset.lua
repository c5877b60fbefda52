-- Loads a factory preset into KelmDelay on a track of a new Ardour session, the way Ardour's
-- preset menu does, and checks what Ardour reads back. Run by ardour-load-preset.sh through
-- ardour7-lua (Ardour's headless Lua session tool); see that script for the checks file.
--   ardour7-lua ardour-load-preset.lua SESSION_FOLDER CHECKS_FILE
-- Lines starting with "STEP" or "LOAD_PRESET" tell the runner how far it got.

local session = dofile (debug.getinfo (1, "S").source:match ("^@(.*/)") .. "ardour-session.lua")
local say, fail = session.say, session.fail

local function read_checks (path)
	local checks = { listed = {}, values = {} }
	for line in io.lines (path) do
		local key, rest = line:match ("^(%w+) (.*)$")
		if key == "listed" then
			table.insert (checks.listed, rest)
		elseif key == "value" then
			local value, name = rest:match ("^(%S+) (.+)$")
			table.insert (checks.values, { name = name, value = tonumber (value) })
		elseif key then
			checks[key] = rest
		end
	end
	checks.budget = tonumber (checks.budget)
	checks.tolerance = tonumber (checks.tolerance)
	checks.settle = tonumber (checks.settle)
	return checks
end

-- Each input parameter as Ardour reads it back twice: from the plug-in, and from the insert's
-- control (what Ardour's generic editor and automation show).
local function read_parameters (insert)
	local plugin = insert:plugin (0)
	local parameters = {}
	local nth = 0
	for id = 0, plugin:parameter_count () - 1 do
		if plugin:parameter_is_control (id) and plugin:parameter_is_input (id) then
			local control = insert:to_automatable ():automation_control (
				Evoral.Parameter (ARDOUR.AutomationType.PluginAutomation, 0, id), false)
			parameters[plugin:parameter_label (id)] = {
				plugin = ARDOUR.LuaAPI.get_plugin_insert_param (insert, nth, false),
				control = control:isnil () and nil or control:get_value (),
			}
			nth = nth + 1
		end
	end
	return parameters
end

local function differs (a, b, tolerance)
	return a == nil or b == nil or math.abs (a - b) > tolerance
end

local function compare_parameters (checks, parameters)
	local mismatches = {}
	say (string.format ("%-12s %10s %10s %10s", "parameter", "preset", "plug-in", "control"))
	for _, expected in ipairs (checks.values) do
		local read = parameters[expected.name] or {}
		say (string.format ("%-12s %10.5f %10s %10s", expected.name, expected.value,
			read.plugin and string.format ("%.5f", read.plugin) or "missing",
			read.control and string.format ("%.5f", read.control) or "missing"))
		if differs (read.plugin, expected.value, checks.tolerance)
			or differs (read.control, expected.value, checks.tolerance) then
			table.insert (mismatches, expected.name)
		end
	end
	if #mismatches > 0 then
		fail ("after load_preset Ardour reads other values than the preset's for: " .. table.concat (mismatches, ", "))
	end
end

local function count_differing (checks, parameters)
	local count = 0
	for _, expected in ipairs (checks.values) do
		local read = parameters[expected.name] or {}
		if differs (read.plugin, expected.value, checks.tolerance)
			or differs (read.control, expected.value, checks.tolerance) then
			count = count + 1
		end
	end
	return count
end

-- A plug-in may tell the host about the new values just after the load returns, as Ardour's
-- menu would then show them; the read-back waits that long, no more.
local function read_settled_parameters (checks, insert)
	local started = ARDOUR.LuaAPI.monotonic_time ()
	local parameters = read_parameters (insert)
	while count_differing (checks, parameters) > 0
		and ARDOUR.LuaAPI.monotonic_time () - started < checks.settle * 1e6 do
		ARDOUR.LuaAPI.usleep (20000)
		parameters = read_parameters (insert)
	end
	say (string.format ("read back %.3f s after load_preset returned", (ARDOUR.LuaAPI.monotonic_time () - started) / 1e6))
	return parameters
end

local session_folder, checks_file = arg[1], arg[2]
local checks = read_checks (checks_file)

session.create (session_folder, "kelm-preset-check", 48000)

say ("STEP adding " .. checks.plugin .. " to a track")
local info = session.find_plugin_info (ARDOUR.PluginType.VST3, "VST3", { name = checks.plugin, creator = checks.vendor })
local insert = session.insert_plugin (session.new_stereo_track ("Delay"), info, 0)
local plugin = insert:plugin (0)

say ("STEP finding the factory presets")
local wanted
for _, label in ipairs (checks.listed) do
	local preset = plugin:preset_by_label (label)
	local uri = "VST3-S:" .. info.unique_id .. ":" .. label
	if not (preset and preset.valid and preset.uri == uri) then
		fail ("Ardour does not list the preset '" .. label .. "' as " .. uri)
	end
	if label == checks.preset then
		wanted = preset
	end
end
say (string.format ("Ardour lists all %d factory presets", #checks.listed))
if not wanted then
	fail ("the preset to load, '" .. checks.preset .. "', is not among the factory presets")
end

-- A preset that changes nothing would pass the comparison below without loading.
local to_change = count_differing (checks, read_parameters (insert))
if to_change == 0 then
	fail ("'" .. checks.preset .. "' holds the values the plug-in starts with; pick one that changes them")
end

-- Ardour's menu calls the insert's load_preset, which calls this one on each plug-in instance
-- (one here); Ardour 7.3's Lua bindings reach only the plug-in's.
say ("LOAD_PRESET_CALLED " .. checks.preset)
local started = ARDOUR.LuaAPI.monotonic_time ()
local loaded = plugin:load_preset (wanted)
local seconds = (ARDOUR.LuaAPI.monotonic_time () - started) / 1e6
say (string.format ("LOAD_PRESET_RETURNED %s after %.3f s", tostring (loaded), seconds))
if not loaded then
	fail ("Ardour's load_preset returned false")
end
if seconds >= checks.budget then
	fail (string.format ("load_preset took %.3f s, the budget is %g s", seconds, checks.budget))
end

say (string.format ("STEP reading back the %d parameters (%d changed by the preset)", #checks.values, to_change))
compare_parameters (checks, read_settled_parameters (checks, insert))

-- The engine runs the plug-in with the new values: a few process cycles must come through.
say ("STEP running the engine")
if not ARDOUR.LuaAPI.wait_for_process_callback (8, 2000) then
	fail ("Ardour's engine stopped processing after the preset was loaded")
end

say ("STEP closing the session")
