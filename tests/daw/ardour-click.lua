ardour {
	["type"]    = "dsp",
	name        = "Kelm Test Click",
	category    = "Utility",
	license     = "MIT",
	author      = "Kelm Audio",
	description = [[One full-scale click on every channel, the given number of samples after the Sample parameter is set (-1: none), silence otherwise: the DAW tests' source, since Ardour's Lua session tool cannot import audio files.]]
}

function dsp_ioconfig ()
	return { { audio_in = 2, audio_out = 2 } }
end

function dsp_params ()
	return {
		{ ["type"] = "input", name = "Sample", min = -1, max = 16777216, default = -1, integer = true },
	}
end

-- The samples processed since the Sample parameter last changed.
local counted_for, count = nil, 0

function dsp_run (ins, outs, n_samples)
	local sample = math.floor (CtrlPorts:array ()[1])
	if sample ~= counted_for then
		counted_for, count = sample, 0
	end
	local offset = sample - count
	for c = 1, #outs do
		ARDOUR.DSP.memset (outs[c], 0, n_samples)
		-- Full scale, as kelmhost's --impulse, which renders the reference.
		if offset >= 0 and offset < n_samples then
			outs[c]:array ()[offset + 1] = 1
		end
	end
	count = count + n_samples
end
