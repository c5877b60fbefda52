-- Bounces a click through KelmDelay's LV2 plug-in on a track of a new Ardour session, the plug-in
-- set through the controls Ardour shows for its LV2 parameters; the bounce is the one behind the
-- editor's "bounce with processing", up to and including the plug-in. Run by ardour-lv2-echoes.sh
-- through ardour7-lua (Ardour's headless Lua session tool); see that script for the settings file.
-- Prints "BOUNCED FILE" for each channel's file.
--   ardour7-lua ardour-lv2-echoes.lua SESSION_FOLDER SETTINGS_FILE
-- Ardour 7.3's Lua tool cannot import audio files (only the editor can), so the click comes from
-- the test's Lua DSP script, ardour-click.lua, ahead of the plug-in on the track.

local session = dofile (debug.getinfo (1, "S").source:match ("^@(.*/)") .. "ardour-session.lua")
local say, fail = session.say, session.fail

local function read_settings (path)
	local settings = { parameters = {} }
	for line in io.lines (path) do
		local key, rest = line:match ("^(%w+) (.*)$")
		if key == "set" then
			local id, value = rest:match ("^(%S+) (%S+)$")
			table.insert (settings.parameters, { id = id, value = tonumber (value) })
		elseif key then
			settings[key] = rest
		end
	end
	for _, number in ipairs ({ "rate", "samples" }) do
		settings[number] = tonumber (settings[number])
	end
	return settings
end

-- Ardour shows each of the plug-in's LV2 parameters (patch:writable) as a control named after
-- its URI; setting the control sends the plug-in a patch:Set message through its atom port.
local function parameter_controls (insert)
	local controls, uris = {}, {}
	local automatable = insert:to_automatable ()
	for parameter in automatable:all_automatable_params ():iter () do
		local control = automatable:automation_control (parameter, false)
		local uri = control:name ():match ("^property%-(.+)$")
		if uri then
			controls[uri] = control
			table.insert (uris, uri)
		end
	end
	return controls, uris
end

local function set_parameters (settings, insert)
	local controls, uris = parameter_controls (insert)
	for _, parameter in ipairs (settings.parameters) do
		local uri = settings.uri .. ":" .. parameter.id
		local control = controls[uri]
		if not control then
			fail (string.format ("Ardour shows no control for the LV2 parameter %s; it shows: %s", uri,
				#uris > 0 and table.concat (uris, ", ") or "none"))
		end
		control:set_value (parameter.value, PBD.GroupControlDisposition.NoGroup)
		say (string.format ("%-10s %g", parameter.id, control:get_value ()))
		if control:get_value () ~= parameter.value then
			fail (string.format ("Ardour's control for %s took %g as %g", uri, parameter.value, control:get_value ()))
		end
	end
end

local function bounce (settings, track, insert)
	local region = track:bounce_range (0, settings.samples, ARDOUR.InterThreadInfo (), insert, true, "kelm-lv2")
	if region:isnil () then
		fail ("Ardour's bounce failed")
	end
	local audio = region:to_audioregion ()
	for channel = 0, audio:n_channels () - 1 do
		say ("BOUNCED " .. audio:source (channel):to_filesource ():path ())
	end
end

local session_folder, settings_file = arg[1], arg[2]
local settings = read_settings (settings_file)

session.create (session_folder, "kelm-lv2-echoes", settings.rate)

say ("STEP adding the click and " .. settings.uri .. " to a track")
local info = session.find_plugin_info (ARDOUR.PluginType.LV2, "LV2", { unique_id = settings.uri })
local track = session.new_stereo_track ("Delay")
local click = session.insert (track, ARDOUR.LuaAPI.new_luaproc (Session, "Kelm Test Click"), 0, "the test's click")
local insert = session.insert_plugin (track, info, 1)

say ("STEP setting the plug-in's LV2 parameters")
set_parameters (settings, insert)

-- The plug-in takes the messages in its next process calls, as in a user's session.
say ("STEP running the engine")
if not ARDOUR.LuaAPI.wait_for_process_callback (25, 2000) then
	fail ("Ardour's engine does not process")
end

-- Then the bounce alone runs the track, so the click falls on its first sample, as in kelmhost's
-- render.
say ("STEP stopping the engine")
if AudioEngine:stop (false) ~= 0 then
	fail ("Ardour's engine did not stop")
end
if not ARDOUR.LuaAPI.set_plugin_insert_param (click, 0, 0) then
	fail ("Ardour could not set the click")
end

say ("STEP bouncing the track through the plug-in")
bounce (settings, track, insert)

say ("STEP closing the session")
